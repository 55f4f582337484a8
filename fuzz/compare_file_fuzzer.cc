// libFuzzer's entry: every input through the checks of
// compare_file_checks.h (frq-compare's path for one file: the reader, the
// comparison, the curve, the CSV rows and the report).
#include <cstddef>
#include <cstdint>

#include "fuzz/compare_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  frq::test::CheckCompareFileInput(data, size);
  return 0;
}
