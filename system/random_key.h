// A secret of the run, drawn from the system's random source: the key of a
// hash whose collisions nobody outside the run can plan.
#pragma once

#include <cstdint>

namespace frq {

struct RandomKey {
  uint64_t first = 0;
  uint64_t second = 0;
};

// 128 bits from getrandom, without waiting. Where that is missing or not
// ready yet (a kernel older than 3.17, very early at boot), the clock, the
// process id and the addresses the loader chose are mixed instead: a key
// that still differs from run to run, if a weaker one.
RandomKey DrawRandomKey();

}  // namespace frq
