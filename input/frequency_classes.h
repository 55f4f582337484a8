// The sparse record of one frequency file: n restarts, k distinct optima,
// and the multiplicity classes the file names, so that its size follows the
// file's lines and not n (n may be anything up to 2^31 - 1).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace frq {

// `optima` distinct optima were each reached exactly `visits` times.
struct FrequencyClass {
  int32_t visits = 0;
  int32_t optima = 0;
};

// As FrequencyTable, f[c] for 1 <= c <= n is the last count the file gives
// multiplicity c (0 when it names none), and k is the sum of every count
// read, as the reader keeps it.
struct FrequencyClasses {
  int32_t n = 0;
  int32_t k = 0;
  // The classes with 1 <= visits <= n and optima > 0, by ascending visits.
  std::vector<FrequencyClass> classes;

  // f[c]: the optima reached exactly c times, 0 for a class not listed.
  int32_t Count(int32_t c) const {
    const auto at = std::lower_bound(
        classes.begin(), classes.end(), c,
        [](const FrequencyClass& entry, int32_t visits) { return entry.visits < visits; });
    return at != classes.end() && at->visits == c ? at->optima : 0;
  }
};

}  // namespace frq
