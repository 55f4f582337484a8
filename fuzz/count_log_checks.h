// The checks of one fuzz input of frq-count's log reader. The first bytes
// choose the options and how the log is fed, the rest is the log:
//
//   byte 0   the field: 0 the whole line, 1 to 5 that field (byte % 6)
//   byte 1   below 128: fields split at runs of blanks; else the separator
//            byte - 128 (LF and CR, which cannot separate, split at blanks)
//   byte 2   the size of the blocks fed, 1 to 256 bytes (byte + 1)
//   byte 3   where the log is cut into two files (byte * size / 256; 0:
//            one file)
//
// The count must equal a straightforward one (the lines split byte by
// byte, the field taken by plain loops, the identifiers counted in a
// std::map), with the same lines not counted and the same first of them;
// the restarts add up (the sum of c f_c is n, of f_c is k); the frequency
// file written reads back through frq-compare's reader as the same n, k
// and classes; and every warning is one line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frq::test {

// Runs the checks on `data`; a broken guarantee aborts the process, so
// that the fuzzer keeps the input and the replay fails.
void CheckCountLogInput(const uint8_t* data, size_t size);

}  // namespace frq::test
