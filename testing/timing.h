// Wall-clock timing for the benchmarks: seconds since a start, and the
// best of several runs of a piece of work.
#pragma once

#include <algorithm>
#include <chrono>

namespace frq::test {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The smallest of `runs` timings of `work`, in seconds.
template <typename Work>
double BestOf(int runs, Work work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, Since(start));
  }
  return best;
}

}  // namespace frq::test
