#include "estimators/bootstrap.h"

#include <algorithm>
#include <cstddef>

#include "estimators/ext_math.h"
#include "estimators/schnabel.h"
#include "input/wrapping.h"

namespace frq {

namespace {

// States the generator passes per period, less the redraw state: the valid
// draws repeat after this many.
constexpr int64_t ValidDraws = 65535;

// The generator's period laid out once, at compile time: the valid states in
// the order the generator reaches them, from the successor of the redraw
// state on, and each state's place in that order (the redraw state gets the
// place of its predecessor, so that the next draw from it is the first one).
// Reading draws from here rather than running the recurrence lets the
// walk's steps proceed independently.
struct Period {
  uint16_t state_at[ValidDraws];
  uint16_t place_of[ValidDraws + 1];
};

constexpr Period ThePeriod() {
  Period p{};
  uint32_t s = RedrawState;
  for (int64_t place = 0; place < ValidDraws; ++place) {
    s = NextState(s);
    p.state_at[place] = static_cast<uint16_t>(s);
    p.place_of[s] = static_cast<uint16_t>(place);
  }
  p.place_of[RedrawState] = static_cast<uint16_t>(ValidDraws - 1);
  return p;
}

constexpr Period period = ThePeriod();

// The working tables, at their fixed capacities. They live in static
// storage and are reused from call to call (each call sets up the parts it
// reads): a run of many files then pays for their pages once, where tables
// allocated per call cost more to fault in and clear than to fill.
struct Workspace {
  // The optimum (numbered from 0 in visit-list order) of restart 1 .. n.
  uint16_t optimum_of_restart[MaxRestarts + 1];
  // The optimum of the valid draws t = 0, 1, ... after the current state:
  // one period and n - 1 more.
  uint16_t optimum_drawn[ValidDraws + MaxRestarts];
  // The distinct count of the n draws from t on, and the window's count of
  // each optimum.
  uint16_t distinct_from[ValidDraws];
  uint16_t drawn[MaxRestarts];
  // Census estimate by distinct count; 0: not yet computed.
  Estimate estimate_of[MaxRestarts + 1];
};

Workspace workspace;

// Restart r (1..n) ends at the first optimum, in ascending multiplicity,
// whose running visit total reaches r; optima are numbered from 0.
void MapRestartsToOptima(const int32_t* f, int32_t n, uint16_t* optimum_of_restart) {
  int32_t optimum = 0;
  int32_t restart = 1;
  for (int32_t j = 1; j <= n && restart <= n; ++j) {
    for (int32_t e = 0; e < f[j] && restart <= n; ++e, ++optimum) {
      for (int32_t v = 0; v < j && restart <= n; ++v) {
        optimum_of_restart[restart++] = static_cast<uint16_t>(optimum);
      }
    }
  }
}

// The optima of the valid draws 0 .. length - 1 after the draw at `first`
// (a place in the period) for restart count n; they repeat after a period.
void WalkDraws(int64_t first, int32_t n, int64_t length, Workspace& w) {
  const int64_t walked = std::min(ValidDraws, length);
  for (int64_t t = 0, place = first; t < walked; ++t) {
    w.optimum_drawn[t] = w.optimum_of_restart[IndexOfState(period.state_at[place], n)];
    if (++place == ValidDraws) place = 0;
  }
  std::copy_n(w.optimum_drawn, length - walked, w.optimum_drawn + walked);
}

// distinct_from[t] for t = 0 .. starts - 1: the number of distinct optima
// among the draws t .. t + n - 1, by one window slid along the draws.
void SlideWindow(int32_t n, int32_t k, int64_t starts, Workspace& w) {
  std::fill_n(w.drawn, k, 0);
  int32_t distinct = 0;
  for (int64_t t = 0; t < n; ++t) distinct += w.drawn[w.optimum_drawn[t]]++ == 0;
  w.distinct_from[0] = static_cast<uint16_t>(distinct);
  for (int64_t t = 1; t < starts; ++t) {
    distinct -= --w.drawn[w.optimum_drawn[t - 1]] == 0;
    distinct += w.drawn[w.optimum_drawn[t + n - 1]]++ == 0;
    w.distinct_from[t] = static_cast<uint16_t>(distinct);
  }
}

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
  Workspace& w = workspace;
  MapRestartsToOptima(f, n, w.optimum_of_restart);
  const int64_t starts = std::min(ValidDraws, int64_t{B - 1} * n + 1);
  const int64_t first = (period.place_of[static_cast<uint16_t>(state.value)] + 1) % ValidDraws;
  WalkDraws(first, n, starts + n - 1, w);
  SlideWindow(n, k, starts, w);
  std::fill_n(w.estimate_of, n + 1, 0);

  const long double replicates = static_cast<long double>(B);
  double sum = 0.0;
  int64_t start = 0;
  for (int32_t b = 1; b <= B; ++b) {
    const int32_t d = w.distinct_from[start];
    const int64_t last_draw = (first + start + n - 1) % ValidDraws;
    Estimate est = w.estimate_of[d];
    if (est == 0) {
      est = SchnabelEstimate(d, n, flags);
      if (flags.overflow) {
        state.value = period.state_at[last_draw];
        return 0.0;
      }
      w.estimate_of[d] = est;
    }
    const long double q = static_cast<long double>(WrapSub(est, M)) / replicates;
    sum = static_cast<double>(static_cast<long double>(sum) + q);
    if (b == B) state.value = period.state_at[last_draw];
    start = (start + n) % ValidDraws;
  }
  return static_cast<double>(static_cast<long double>(M) - static_cast<long double>(sum));
}

}  // namespace frq
