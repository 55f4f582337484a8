// The file on standard input, which a run that reads standard input must
// never replace: "frq-count -o L < L", "-o /dev/stdin", "-o L - < L".
#pragma once

#include <string>

namespace frq {

// Whether the output `path`, however it is spelt (symbolic links, "..",
// another hard link, /dev/stdin, /dev/fd/0, /proc/self/fd/0), names the
// regular file open on descriptor 0. False when descriptor 0 is a pipe, a
// terminal or a device (none of them is replaced by an output), and when
// `path` cannot be told apart (a missing directory: making the output
// fails and says so).
bool OutputIsStandardInputFile(const std::string& path);

}  // namespace frq
