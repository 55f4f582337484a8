// libFuzzer's entry: every input through the checks of count_log_checks.h
// (frq-count's log reader, its count and the frequency file it writes).
#include <cstddef>
#include <cstdint>

#include "fuzz/count_log_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  frq::test::CheckCountLogInput(data, size);
  return 0;
}
