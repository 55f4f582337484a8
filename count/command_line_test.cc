#include "count/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

TEST(ParseCountCommandLine, ReadsOptionsAndFilesInAnyOrder) {
  struct Case {
    std::vector<std::string> arguments;
    ProgramAction action;
    std::optional<std::string> output;
    std::vector<std::string> inputs;
    const char* error;
    FieldChoice choice = {};
  };
  const std::string Field = "option '--field' needs a whole number from 1 to 2147483647";
  const std::string Separator = "option '--separator' needs a single byte other than LF and CR";
  const Case cases[] = {
      {{}, ProgramAction::Run, {}, {}, ""},
      {{"a.log", "-", "b.log"}, ProgramAction::Run, {}, {"a.log", "-", "b.log"}, ""},
      {{"-o", "out.frq", "a.log"}, ProgramAction::Run, "out.frq", {"a.log"}, ""},
      {{"a.log", "-oout.frq"}, ProgramAction::Run, "out.frq", {"a.log"}, ""},
      {{"--", "-o", "--help", "-"}, ProgramAction::Run, {}, {"-o", "--help", "-"}, ""},
      {{"a.log", "--help", "-x"}, ProgramAction::Help, {}, {"a.log"}, ""},
      {{"--version", "--help"}, ProgramAction::Version, {}, {}, ""},
      {{"-x"}, ProgramAction::UsageError, {}, {}, "unknown option '-x'"},
      {{"-h"}, ProgramAction::UsageError, {}, {}, "unknown option '-h'"},
      {{"-o"}, ProgramAction::UsageError, {}, {}, "option '-o' needs a FILE"},
      {{"-o", ""}, ProgramAction::UsageError, {}, {}, "option '-o' needs a FILE"},
      {{"-o", "a", "-ob"}, ProgramAction::UsageError, {}, {}, "option '-o' given twice"},
      // The field, and its separator.
      {{"--field", "4", "a.log"}, ProgramAction::Run, {}, {"a.log"}, "", {4, std::nullopt}},
      {{"--field=0004"}, ProgramAction::Run, {}, {}, "", {4, std::nullopt}},
      {{"--field=2147483647"}, ProgramAction::Run, {}, {}, "", {2147483647, std::nullopt}},
      {{"--separator", ",", "--field", "2"}, ProgramAction::Run, {}, {}, "", {2, ','}},
      {{"--field=1", "--separator=\t"}, ProgramAction::Run, {}, {}, "", {1, '\t'}},
      {{"--field=1", "--separator=\\t"}, ProgramAction::UsageError, {}, {}, Separator.c_str()},
      {{"--field=1", "--separator=\xC2\xB7"}, ProgramAction::UsageError, {}, {}, Separator.c_str()},
      {{"--field=1", "--separator= "}, ProgramAction::Run, {}, {}, "", {1, ' '}},
      {{"--field=1", "--separator", "-"}, ProgramAction::Run, {}, {}, "", {1, '-'}},
      {{"--field", "2", "--separator", "\xff"}, ProgramAction::Run, {}, {}, "", {2, '\xff'}},
      {{"--field", "2", "--separator", "\n"}, ProgramAction::UsageError, {}, {}, Separator.c_str()},
      {{"--field", "2", "--separator", "\r"}, ProgramAction::UsageError, {}, {}, Separator.c_str()},
      {{"--separator", ","},
       ProgramAction::UsageError,
       {},
       {},
       "option '--separator' needs --field"},
      {{"--field"}, ProgramAction::UsageError, {}, {}, Field.c_str()},
      {{"--field", "0"}, ProgramAction::UsageError, {}, {}, Field.c_str()},
      {{"--field", "2147483648"}, ProgramAction::UsageError, {}, {}, Field.c_str()},
      {{"--field", "99999999999999999999"}, ProgramAction::UsageError, {}, {}, Field.c_str()},
      {{"--field", "+4"}, ProgramAction::UsageError, {}, {}, Field.c_str()},
      {{"--field", "4x"}, ProgramAction::UsageError, {}, {}, Field.c_str()},
      {{"--field", "1", "--field=2"},
       ProgramAction::UsageError,
       {},
       {},
       "option '--field' given twice"},
      {{"--fields=2"}, ProgramAction::UsageError, {}, {}, "unknown option '--fields=2'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "\"" + argument + "\" ";
    SCOPED_TRACE("arguments: " + shown);
    const CountCommandLine line = ParseCountCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, c.error);
    if (c.action == ProgramAction::Run) {
      EXPECT_EQ(line.output, c.output);
      EXPECT_EQ(line.inputs, c.inputs);
      EXPECT_EQ(line.choice.field, c.choice.field);
      EXPECT_EQ(line.choice.separator, c.choice.separator);
    }
  }
}

}  // namespace
}  // namespace frq
