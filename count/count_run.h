// The run of frq-count: parses the command line, counts the identifiers of
// every log it names (standard input when none) and writes their frequency
// file to standard output or, whole at the end, to the -o file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace frq {

// Returns the exit status: 0 when the frequency file was written, 1 when a
// log could not be read (nothing is written then) or the output failed, 2
// for a usage error. `version` is what --version prints after the name.
int RunCount(const std::vector<std::string>& arguments, std::string_view version);

}  // namespace frq
