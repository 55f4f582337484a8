// The checks of one fuzz input: arbitrary bytes through the frequency file reader and, for every
// file it accepts, the three estimates in the order the estimate report makes them: census for (k,
// n); unless it overflowed, the bootstrap from a fresh random state; then the plug-in, each with
// both marks cleared before the call.
//
// Besides the sanitizers, each input is checked against what the rules
// guarantee: the reader's outcome does not depend on how its source cuts
// the bytes, frq-compare's sparse record holds what the table holds, an accepted table has 1 <= n
// <= 30000 and k >= 1, every estimate is a valid value or comes with its mark, and for small n the
// estimators agree bit for bit with their straightforward evaluation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frq::test {

// Runs the checks on `data`; a broken guarantee aborts the process, so
// that the fuzzer keeps the input and the replay fails.
void CheckFrequencyFileInput(const uint8_t* data, size_t size);

}  // namespace frq::test
