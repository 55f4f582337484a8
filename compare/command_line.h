// The command line of frq-compare:
//   frq-compare [-o FILE] [--curves FILE] [--curves-end M] [--report FILE]
//               [--figures DIR] [--help] [--version] [PATH...]
// Options and paths may come in any order; "--" ends the options, "-oFILE"
// is "-o FILE", and "--curves=FILE" is "--curves FILE" (so for the others).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/program_options.h"

namespace frq {

// The largest end of the curves that --curves-end takes: 10^15 restarts,
// below 2^53, so that every m is exact in a double too.
inline constexpr int64_t MaxCurvesEnd = 1000000000000000;

struct CommandLine {
  ProgramAction action = ProgramAction::Run;
  std::optional<std::string> output;   // FILE of -o ("-": standard output)
  std::optional<std::string> curves;   // FILE of --curves
  std::optional<std::string> report;   // FILE of --report
  std::optional<std::string> figures;  // DIR of --figures (never "-")
  std::optional<int64_t> curves_end;   // M of --curves-end; else 2n for each file
  std::vector<std::string> paths;      // in the order given
  std::string error;                   // what is wrong, for UsageError
};

// --help and --version take effect where they stand: what comes after them
// is not looked at. "-" as a PATH is standard input; "-" as a FILE is
// standard output. A usage error is an unknown option, an option without
// its value (or with an empty one), an option given twice, an end that is
// not a whole number from 1 to MaxCurvesEnd, "-" given twice as a PATH,
// one FILE word (standard output included) named by two of -o, --curves and
// --report, or by one of them and --figures, standard output named by
// --curves or --report without -o (the CSV goes there then), or "-" as
// the DIR of --figures.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage line, LF-ended.
std::string_view UsageText();

// The usage, the options and the columns, for --help.
std::string_view HelpText();

}  // namespace frq
