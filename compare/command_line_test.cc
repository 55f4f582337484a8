#include "compare/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace frq {
namespace {

TEST(ParseCommandLine, OptionsAndPaths) {
  struct Case {
    std::vector<std::string> arguments;
    CompareAction action;
    std::optional<std::string> output;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{}, CompareAction::Run, std::nullopt, {}},
      {{"a.frq", "dir"}, CompareAction::Run, std::nullopt, {"a.frq", "dir"}},
      {{"-o", "out.csv", "dir"}, CompareAction::Run, "out.csv", {"dir"}},
      {{"-oout.csv", "dir"}, CompareAction::Run, "out.csv", {"dir"}},
      {{"dir", "-o", "out.csv", "b"}, CompareAction::Run, "out.csv", {"dir", "b"}},
      {{"-o", "-x"}, CompareAction::Run, "-x", {}},  // -o takes the next word whatever it is
      {{"--", "-o", "--help"}, CompareAction::Run, std::nullopt, {"-o", "--help"}},
      {{"-", ""}, CompareAction::Run, std::nullopt, {"-", ""}},  // names, not options
      {{"--help", "-x"}, CompareAction::Help, std::nullopt, {}},
      {{"a", "--version", "--help"}, CompareAction::Version, std::nullopt, {"a"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "] ";
    SCOPED_TRACE(shown);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.output, c.output);
    EXPECT_EQ(line.paths, c.paths);
  }
}

TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"a", "--output=b"}, "unknown option '--output=b'"},
      {{"-o"}, "option '-o' needs a FILE"},
      {{"-o", ""}, "option '-o' needs a FILE"},
      {{"-o", "a", "-ob"}, "option '-o' given twice"},
      {{"-x", "--help"}, "unknown option '-x'"},  // in order: the error comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, CompareAction::UsageError);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace frq
