// libFuzzer's entry: every input through the checks of
// frequency_file_checks.h (the reader, and the three estimates of every
// file it accepts).
#include <cstddef>
#include <cstdint>

#include "fuzz/frequency_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  frq::test::CheckFrequencyFileInput(data, size);
  return 0;
}
