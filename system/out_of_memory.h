// The end of a run that finds no memory: one line and status 1, with every
// record already written whole. An allocation can fail where not even an
// exception can be made (the memory for it is gone too), so the line comes
// from the allocator's new-handler, which needs none, and ends the process
// at once; no file of the run is half written at any moment, and a file
// without a name (ReplacingOutput) vanishes with the process.
#pragma once

#include <string_view>

namespace frq {

// From now on a failed allocation writes `line` (which must live for the
// whole run) to `fd`, or to standard error when that fails, and ends the
// process with status 1.
void EndRunWhenOutOfMemory(std::string_view line, int fd);

}  // namespace frq
