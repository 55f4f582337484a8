#include "count/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

TEST(ParseCountCommandLine, ReadsOptionsAndFilesInAnyOrder) {
  struct Case {
    std::vector<std::string> arguments;
    CountAction action;
    std::optional<std::string> output;
    std::vector<std::string> inputs;
    const char* error;
  };
  const Case cases[] = {
      {{}, CountAction::Run, {}, {}, ""},
      {{"a.log", "-", "b.log"}, CountAction::Run, {}, {"a.log", "-", "b.log"}, ""},
      {{"-o", "out.frq", "a.log"}, CountAction::Run, "out.frq", {"a.log"}, ""},
      {{"a.log", "-oout.frq"}, CountAction::Run, "out.frq", {"a.log"}, ""},
      {{"--", "-o", "--help", "-"}, CountAction::Run, {}, {"-o", "--help", "-"}, ""},
      {{"a.log", "--help", "-x"}, CountAction::Help, {}, {"a.log"}, ""},
      {{"--version", "--help"}, CountAction::Version, {}, {}, ""},
      {{"-x"}, CountAction::UsageError, {}, {}, "unknown option '-x'"},
      {{"-h"}, CountAction::UsageError, {}, {}, "unknown option '-h'"},
      {{"-o"}, CountAction::UsageError, {}, {}, "option '-o' needs a FILE"},
      {{"-o", ""}, CountAction::UsageError, {}, {}, "option '-o' needs a FILE"},
      {{"-o", "a", "-ob"}, CountAction::UsageError, {}, {}, "option '-o' given twice"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "\"" + argument + "\" ";
    SCOPED_TRACE("arguments: " + shown);
    const CountCommandLine line = ParseCountCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, c.error);
    if (c.action == CountAction::Run) {
      EXPECT_EQ(line.output, c.output);
      EXPECT_EQ(line.inputs, c.inputs);
    }
  }
}

}  // namespace
}  // namespace frq
