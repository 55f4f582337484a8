// The command line of frq-compare:
//   frq-compare [-o FILE] [--help] [--version] [PATH...]
// Options and paths may come in any order; "--" ends the options, and
// "-oFILE" is "-o FILE".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frq {

enum class CompareAction { Run, Help, Version, UsageError };

struct CommandLine {
  CompareAction action = CompareAction::Run;
  std::optional<std::string> output;  // FILE of -o
  std::vector<std::string> paths;     // in the order given
  std::string error;                  // what is wrong, for UsageError
};

// --help and --version take effect where they stand: what comes after them
// is not looked at. A usage error is an unknown option, -o without a FILE
// (or with an empty one), or -o given twice.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage line, LF-ended.
std::string_view UsageText();

// The usage, the options and the columns, for --help.
std::string_view HelpText();

}  // namespace frq
