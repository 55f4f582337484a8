#include "estimators/bootstrap.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "estimators/ext_math.h"
#include "estimators/schnabel.h"
#include "input/wrapping.h"

namespace frq {

namespace {

// States the generator passes per period, less the redraw state: the valid
// draws repeat after this many.
constexpr int64_t ValidDraws = 65535;

}  // namespace

double BootstrapEstimate(const FrequencyTable& table, Estimate M, int32_t B, EstimateFlags& flags,
                         RandomState& state) {
  const int32_t* f = table.f.data();
  const int32_t k = table.k;
  const int32_t n = table.n;
  if (n < 1 || n > MaxRestarts) {
    flags.inconsistent = true;
    return 0.0;
  }
  // Count the visit list before building it, without overflow, so that no
  // table can overrun the working tables.
  int64_t entries = 0;
  int64_t restarts = 0;
  for (int32_t j = 1; j <= n; ++j) {
    if (f[j] <= 0) continue;
    entries += f[j];
    restarts += static_cast<int64_t>(j) * f[j];
  }
  if (entries != k || entries > MaxRestarts || restarts < n) {
    flags.inconsistent = true;
    return 0.0;
  }

  // Restart r (1..n) ends at the first optimum, in ascending multiplicity,
  // whose running visit total reaches r; optima are numbered from 0.
  std::vector<uint16_t> optimum_of_restart(static_cast<size_t>(n) + 1);
  {
    int32_t optimum = 0;
    int32_t restart = 1;
    for (int32_t j = 1; j <= n && restart <= n; ++j) {
      for (int32_t e = 0; e < f[j] && restart <= n; ++e, ++optimum) {
        for (int32_t v = 0; v < j && restart <= n; ++v) {
          optimum_of_restart[static_cast<size_t>(restart++)] = static_cast<uint16_t>(optimum);
        }
      }
    }
  }
  // Every replicate draws the next n valid states of the generator (states
  // other than the redraw state, which DrawIndex skips), and for this n each
  // state yields a fixed restart and so a fixed optimum. The valid states
  // repeat every 65535 draws, so replicate b (from 0) draws the valid states
  // (b n) mod 65535 .. (b n) mod 65535 + n - 1 after the current one, and its
  // distinct count depends only on that start. One window of n draws slid
  // along the draws once (a count per optimum: add the entering draw, drop
  // the leaving one) gives the count for every start; each replicate is
  // then a lookup. The replicates still take their census estimates, and
  // stop at an overflow, in their own order, and the generator is left at
  // the last state the last replicate drew.
  if (B < 1) return static_cast<double>(static_cast<long double>(M));
  const int64_t starts = std::min<int64_t>(ValidDraws, int64_t{B - 1} * n + 1);
  const int64_t length = starts + n - 1;  // draws the windows reach
  const int64_t walked = std::min<int64_t>(ValidDraws, length);
  std::vector<uint16_t> optimum_drawn(static_cast<size_t>(length));
  std::vector<uint16_t> state_drawn(static_cast<size_t>(walked));
  uint32_t s = state.value;
  for (int64_t t = 0; t < walked; ++t) {
    do {
      s = NextState(s);
    } while (s == RedrawState);
    state_drawn[static_cast<size_t>(t)] = static_cast<uint16_t>(s);
    optimum_drawn[static_cast<size_t>(t)] =
        optimum_of_restart[static_cast<size_t>(IndexOfState(s, n))];
  }
  std::copy_n(optimum_drawn.begin(), length - walked, optimum_drawn.begin() + walked);

  std::vector<uint16_t> distinct_from(static_cast<size_t>(starts));
  {
    std::vector<uint16_t> drawn(static_cast<size_t>(k), 0);
    int32_t d = 0;
    for (int64_t t = 0; t < n; ++t) d += drawn[optimum_drawn[static_cast<size_t>(t)]]++ == 0;
    distinct_from[0] = static_cast<uint16_t>(d);
    for (int64_t t = 1; t < starts; ++t) {
      d -= --drawn[optimum_drawn[static_cast<size_t>(t - 1)]] == 0;
      d += drawn[optimum_drawn[static_cast<size_t>(t + n - 1)]]++ == 0;
      distinct_from[static_cast<size_t>(t)] = static_cast<uint16_t>(d);
    }
  }

  std::vector<Estimate> cache(static_cast<size_t>(n) + 1, 0);
  const long double replicates = static_cast<long double>(B);
  double sum = 0.0;
  int64_t start = 0;
  for (int32_t b = 1; b <= B; ++b) {
    const int32_t d = distinct_from[static_cast<size_t>(start)];
    const int64_t last_draw = (start + n - 1) % ValidDraws;
    Estimate est = cache[static_cast<size_t>(d)];
    if (est == 0) {
      est = SchnabelEstimate(d, n, flags);
      if (flags.overflow) {
        state.value = state_drawn[static_cast<size_t>(last_draw)];
        return 0.0;
      }
      cache[static_cast<size_t>(d)] = est;
    }
    const long double q = static_cast<long double>(WrapSub(est, M)) / replicates;
    sum = static_cast<double>(static_cast<long double>(sum) + q);
    if (b == B) state.value = state_drawn[static_cast<size_t>(last_draw)];
    start = (start + n) % ValidDraws;
  }
  return static_cast<double>(static_cast<long double>(M) - static_cast<long double>(sum));
}

}  // namespace frq
