// The command line of frq-count:
//   frq-count [-o FILE] [--field N [--separator C]] [--help] [--version] [FILE...]
// Options and files may come in any order; "--" ends the options, "-oFILE"
// is "-o FILE", "--field=N" is "--field N", and "-" is standard input,
// after "--" too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "count/optimum_log.h"
#include "system/program_options.h"

namespace frq {

struct CountCommandLine {
  ProgramAction action = ProgramAction::Run;
  std::optional<std::string> output;  // FILE of -o
  FieldChoice choice;                 // of --field and --separator
  std::vector<std::string> inputs;    // in the order given; none: standard input
  std::string error;                  // what is wrong, for UsageError
};

// --help and --version take effect where they stand: what comes after them
// is not looked at. A usage error is an unknown option, an option given
// twice, -o without a FILE (or with an empty one), --field without a whole
// number from 1 to 2147483647, --separator without a single byte other
// than LF and CR, or --separator without --field.
CountCommandLine ParseCountCommandLine(const std::vector<std::string>& arguments);

// The usage line, LF-ended.
std::string_view CountUsageText();

// What frq-count does, its rules and options, for --help.
std::string_view CountHelpText();

}  // namespace frq
