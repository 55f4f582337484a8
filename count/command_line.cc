#include "count/command_line.h"

#include <cstdint>
#include <utility>

namespace frq {

namespace {

constexpr uint32_t MaxField = 2147483647;

// Decimal digits alone, their value from 1 to MaxField.
std::optional<uint32_t> FieldNumber(std::string_view value) {
  uint64_t number = 0;
  for (const char digit : value) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<uint64_t>(digit - '0');
    if (number > MaxField) return std::nullopt;
  }
  if (number == 0) return std::nullopt;
  return static_cast<uint32_t>(number);
}

bool AcceptsField(std::string_view value) { return FieldNumber(value).has_value(); }

// A line end cannot separate fields: it ends the line first.
bool AcceptsSeparator(std::string_view value) {
  return value.size() == 1 && value[0] != '\n' && value[0] != '\r';
}

}  // namespace

CountCommandLine ParseCountCommandLine(const std::vector<std::string>& arguments) {
  static constexpr ValueOption Options[] = {
      {"-o", "a FILE"},
      {"--field", "a whole number from 1 to 2147483647", AcceptsField},
      {"--separator", "a single byte other than LF and CR", AcceptsSeparator},
  };
  ProgramArguments read = ReadProgramArguments(arguments, Options);
  CountCommandLine line;
  line.action = read.action;
  if (read.action == ProgramAction::Run && read.values[2] && !read.values[1]) {
    read.action = line.action = ProgramAction::UsageError;
    read.error = "option '--separator' needs --field";
  }
  if (read.action == ProgramAction::UsageError) {
    line.error = std::move(read.error);
    return line;
  }
  if (read.action != ProgramAction::Run) return line;
  line.output = std::move(read.values[0]);
  if (read.values[1]) line.choice.field = *FieldNumber(*read.values[1]);
  if (read.values[2]) line.choice.separator = (*read.values[2])[0];
  line.inputs = std::move(read.operands);
  return line;
}

std::string_view CountUsageText() {
  return "Usage: frq-count [-o FILE] [--field N [--separator C]] [--help] [--version] "
         "[FILE...]\n";
}

std::string_view CountHelpText() {
  return R"(Usage: frq-count [-o FILE] [--field N [--separator C]] [--help] [--version] [FILE...]
Makes a frequency file from a log of restarts of a local search: one line
per restart, naming the optimum it reached. Writes the number of restarts
n, then "c f" for every multiplicity c, f being the number of distinct
optima reached exactly c times: the format that frq-estimate and
frq-compare read (man 5 frq), with CR LF line ends.

The FILEs are read in turn as one log; "-", or no FILE, is standard input.
Lines end at LF, CR LF or a lone CR. Without --field the identifier is the
whole line, any text: spaces and tabs in it count ("42" and "42 " are two
optima). A line that is empty or holds only spaces and tabs is skipped.

  -o FILE        write to FILE instead of standard output; FILE is replaced
                 only when the run ends, never left half written, and is
                 refused when it is a log being read, standard input too
  --field N      the identifier is the N-th field of the line; fields are
                 separated by runs of spaces and tabs, and blanks at the
                 start or end of a line make no empty field (as in awk)
  --separator C  with --field: every byte C separates two fields (as in
                 cut -d), so a field may be empty and keeps its blanks; a
                 tab is --separator $'\t' in the shell
  --help         print this help and exit
  --version      print the version and exit

A line with fewer than N fields, or whose field N is empty or blank, is not
counted; one warning says how many such lines there were and where the
first was. Warnings also go to standard error when every restart names
the same optimum (probably a constant word, the wrong field), when 20 or
more restarts name no optimum twice (probably a restart number or a time
stamp in the identifier), when no line names an optimum, and when n
exceeds 30000, the most that frq-estimate reads, or 2147483647, the most
that frq-compare reads. The file is written all the same.

Exit status: 0 when the frequency file was written; 1 when a FILE could
not be read (nothing is written then) or the output was refused or could
not be written; 2 for a usage error.

Example, for a log of lines such as "restart 17 optimum 3f9a0c11 fitness 0.82":
  frq-count --field 4 -o run.frq search.log
)";
}

}  // namespace frq
