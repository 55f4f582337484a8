#include "driver/command_line.h"

namespace frq {

EstimateRequest ReadRequest(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    if (argument == "--help" || argument == "-h") return EstimateRequest::Help;
    if (argument == "--version") return EstimateRequest::Version;
    return EstimateRequest::Run;
  }
  return EstimateRequest::Run;
}

std::string_view HelpText() {
  return R"(Usage: frq-estimate [TABLE]
       frq-estimate --help | -h | --version
Estimates how many local optima a search landscape holds. Started in a
directory, it reads every frequency file (*.frq) there and shows, for each,
the number k of distinct optima seen and the Schnabel census, bootstrap and
plug-in estimates of their total; each valid file adds a row to the table.

TABLE is the path of the result table; without it the table is table.txt.
Only the first non-empty argument counts; a table named --help is ./--help.

The run pauses for Enter after a file it refuses, after a bootstrap error
and once at the end. Each pause returns at once at the end of standard
input, so "frq-estimate results.txt </dev/null" runs unattended.

  -h, --help  print this help and exit (as the first argument only)
  --version   print the version and exit

Manual: man frq-estimate; the file format: man 5 frq, or manual.txt among
the documents of frq-estimate (/usr/share/doc/frq-estimate when installed
from the Debian package). See also frq-count(1) and frq-compare(1).
)";
}

std::string VersionLine(std::string_view version) {
  return "frq-estimate " + std::string(version) + "\n";
}

int Answer(std::string_view text, Console& console) {
  if (const std::optional<Failure> failure = console.Text(text)) {
    console.Report(*failure);
    return 1;
  }
  return 0;
}

}  // namespace frq
