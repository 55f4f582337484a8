#include "testing/reference_estimators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "estimators/ext_math.h"
#include "estimators/fibonacci_minimise.h"
#include "input/wrapping.h"

namespace frq::test::reference {

long double SchnabelObjective(int32_t K, int32_t N, long double x) {
  const int64_t b = Round(x);
  // Ln(b - K + 1) + ... + Ln(b), upwards.
  const long double s = PlainLogSum(K, [b, K](int64_t i) { return b - K + i; });
  return 1 - (s - static_cast<long double>(N) * Ln(static_cast<long double>(b)));
}

namespace {

// A search's result rounded, or the overflow mark when it reaches the limit.
Estimate RoundedOrOverflow(long double x, EstimateFlags& flags) {
  if (x < OverflowLimit) return Round(x);
  flags.overflow = true;
  return -1;
}

// The expected share of distinct optima, (1 - e^-x) / x.
long double ShareOfDistinct(long double x) {
  const long double t = Exp(-x);
  return (1 - t) / x;
}

}  // namespace

long double SchnabelSearch(int32_t K, int32_t N, long double tol, long double lo) {
  const long double e = static_cast<long double>(K) / static_cast<long double>(N);
  // Double the probe from tol until its share falls below e.
  long double before = 0;
  long double probe = tol;
  while (!(ShareOfDistinct(probe) < e)) {
    before = probe;
    probe = 2 * probe;
  }
  long double root = static_cast<long double>(N) / SearchCeiling;
  if (before != 0) {
    // Halve [low, high] until it is at most tol wide; the share stays at
    // least e at low and below e at high, which is the root taken.
    long double low = before;
    long double high = probe;
    for (;;) {
      if (!(std::fabs(low - high) > tol)) break;
      const long double middle = low + (high - low) / 2;
      if (ShareOfDistinct(middle) < e) {
        high = middle;
      } else {
        low = middle;
      }
    }
    root = high;
  }
  const long double upper = static_cast<long double>(N) / root;
  const auto objective = [K, N](long double x) { return reference::SchnabelObjective(K, N, x); };
  return FibonacciMinimise(objective, lo, upper, tol);
}

Estimate SchnabelEstimate(int32_t K, int32_t N, EstimateFlags& flags) {
  if (K == 1) return 1;
  // Outside 1..MaxRestarts the census has no result: an overflow.
  const bool defined = 1 <= K && K <= MaxRestarts && 1 <= N && N <= MaxRestarts;
  return RoundedOrOverflow(
      defined ? SchnabelSearch(K, N, SearchTolerance, static_cast<long double>(K)) : OverflowLimit,
      flags);
}

long double FirstRepeatObjective(int32_t a, long double x) {
  const long double s =
      PlainLogSum(a - 2, [x](int64_t i) { return x - static_cast<long double>(i); });
  const long double t = s + Ln(static_cast<long double>(a - 1));
  return 1 - (t - static_cast<long double>(a - 1) * Ln(x));
}

long double FirstRepeatSearch(int32_t a) {
  const auto F = [a](long double y) { return reference::FirstRepeatObjective(a, y); };
  const long double x = static_cast<long double>(a);
  const long double half_tol = SearchTolerance / 2;
  // Probes at a + a, a + a/2, a + a/4, ... until one lies strictly below
  // F(a) or the halved step falls below tol / 2.
  long double d = x;
  const long double f0 = F(x);
  long double h;
  for (;;) {
    h = F(x + d);
    d = d / 2;
    if (f0 > h || std::fabs(d) < half_tol) break;
  }
  if (std::fabs(d) < half_tol) return x + d;
  // Doubling steps from the last probe until the objective stops falling.
  d = 2 * d;
  long double here = x;
  long double before;
  long double f_here;
  for (;;) {
    before = here;
    here = x + d;
    f_here = h;
    d = 2 * d;
    h = F(x + d);
    if (f_here <= h || d >= SearchCeiling) break;
  }
  return FibonacciMinimise(F, before, x + d, SearchTolerance);
}

Estimate FirstRepeatEstimate(int32_t a, EstimateFlags& flags) {
  if (a == 1) return 0;
  const bool defined = 1 <= a && a <= MaxRestarts + 1;
  return RoundedOrOverflow(defined ? reference::FirstRepeatSearch(a) : OverflowLimit, flags);
}

Estimate PluginEstimate(const FrequencyTable& table, EstimateFlags& flags) {
  if (!(1 <= table.n && table.n <= MaxRestarts)) {
    flags.overflow = true;
    return -1;
  }
  // The classes as (optima, visits) pairs, in increasing multiplicity: the
  // lowest multiplicity above one with a count other than 0 takes the
  // singletons along; every later one with a positive count stands alone.
  const auto count = [&table](int32_t c) { return table.f[static_cast<size_t>(c)]; };
  struct Class {
    int32_t optima, visits;
  };
  std::vector<Class> classes;
  for (int32_t c = 2; c <= table.n; ++c) {
    if (classes.empty() && count(c) != 0) {
      classes.push_back({WrapAdd(count(c), count(1)), WrapAdd(WrapMul(c, count(c)), count(1))});
    } else if (!classes.empty() && count(c) > 0) {
      classes.push_back({count(c), WrapMul(c, count(c))});
    }
  }
  // None: nobody was found twice, and the first repeat decides.
  if (classes.empty()) {
    const Estimate first_repeat = reference::FirstRepeatEstimate(WrapAdd(count(1), 1), flags);
    return flags.overflow ? -1 : first_repeat;
  }
  Estimate total = 0;
  for (const Class& c : classes) {
    total = WrapAdd(total, reference::SchnabelEstimate(c.optima, c.visits, flags));
    if (flags.overflow) return -1;
  }
  return total;
}

double LcgNext(RandomState& state) {
  const long double t = (25173.0L * static_cast<long double>(state.value) + 13849.0L) / 65536.0L;
  const double stored_t = static_cast<double>(t);
  const long double fraction =
      static_cast<long double>(stored_t) - std::trunc(static_cast<long double>(stored_t));
  const double s = static_cast<double>(fraction * 65536.0L);
  state.value = static_cast<uint32_t>(s);
  return static_cast<double>(static_cast<long double>(s) / 65535.0L);
}

int32_t DrawIndex(RandomState& state, int32_t m) {
  for (;;) {
    const double u = reference::LcgNext(state);
    const int32_t i = static_cast<int32_t>(
                          std::trunc(static_cast<long double>(m) * static_cast<long double>(u))) +
                      1;
    if (i >= 1 && i <= m) return i;
  }
}

double BootstrapEstimate(const FrequencyTable& table, Estimate M, int32_t B, EstimateFlags& flags,
                         RandomState& state) {
  const int32_t* f = table.f.data();
  const int32_t k = table.k;
  const int32_t n = table.n;
  // The visit list: f[j] entries of j for j = 1 .. n, in that order; its
  // entries are the optima, and read as running totals they number the
  // restarts. It must hold exactly k optima, fit the working tables
  // (MaxRestarts optima) and account for all n restarts; building stops as
  // soon as it holds more than MaxRestarts.
  const bool counted = 1 <= n && n <= MaxRestarts;  // a table exists to resample
  std::vector<int32_t> visit_list;
  for (int32_t j = 1; counted && j <= n; ++j) {
    for (int32_t e = 0; e < f[j] && visit_list.size() <= static_cast<size_t>(MaxRestarts); ++e) {
      visit_list.push_back(j);
    }
  }
  int64_t visits = 0;
  for (const int32_t v : visit_list) visits += v;
  const size_t optima = visit_list.size();
  if (!counted || optima != static_cast<size_t>(k) || optima > static_cast<size_t>(MaxRestarts) ||
      visits < n) {
    flags.inconsistent = true;
    return 0.0;
  }
  // Running visit totals of the optima in list order.
  std::vector<int64_t> totals;
  int64_t total = 0;
  for (const int32_t v : visit_list) totals.push_back(total += v);
  std::vector<Estimate> cache(static_cast<size_t>(n) + 1, 0);
  double sum = 0.0;
  for (int32_t b = 1; b <= B; ++b) {
    std::vector<bool> seen(static_cast<size_t>(k) + 1, false);
    int32_t d = 0;
    for (int32_t draw = 0; draw < n; ++draw) {
      const int32_t r = reference::DrawIndex(state, n);
      // The optimum of restart r: the first whose running total reaches r.
      const size_t i =
          static_cast<size_t>(std::lower_bound(totals.begin(), totals.end(), r) - totals.begin());
      if (!seen[i]) ++d;
      seen[i] = true;
    }
    Estimate est = cache[static_cast<size_t>(d)];
    if (est == 0) {
      est = reference::SchnabelEstimate(d, n, flags);
      if (flags.overflow) return 0.0;
      cache[static_cast<size_t>(d)] = est;
    }
    const long double q = static_cast<long double>(WrapSub(est, M)) / static_cast<long double>(B);
    sum = static_cast<double>(static_cast<long double>(sum) + q);
  }
  return static_cast<double>(static_cast<long double>(M) - static_cast<long double>(sum));
}

}  // namespace frq::test::reference
