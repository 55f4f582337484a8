#include "estimators/plugin.h"

#include <cmath>
#include <optional>

#include "estimators/certified_order.h"
#include "estimators/ext_math.h"
#include "estimators/fibonacci_minimise.h"
#include "estimators/log_sum_bound.h"
#include "estimators/schnabel.h"
#include "input/wrapping.h"

namespace frq {

long double FirstRepeatLogLikelihood(int32_t a, long double x) {
  long double s = 0;
  if (x - static_cast<long double>(a - 2) >= 2) {
    // Every argument is at least 2: the inline logarithm gives Ln's bits.
    for (int32_t i = 1; i <= a - 2; ++i) s = s + LnFromTwo(x - static_cast<long double>(i));
  } else {
    for (int32_t i = 1; i <= a - 2; ++i) s = s + Ln(x - static_cast<long double>(i));
  }
  const long double t = s + Ln(static_cast<long double>(a - 1));
  return t - static_cast<long double>(a - 1) * Ln(x);
}

long double FirstRepeatObjective(int32_t a, long double x) {
  return 1 - FirstRepeatLogLikelihood(a, x);
}

namespace {

// The objective's approximation at x, for the certified order. The value
// as computed and the approximation are both
//   1 - ((S + ln(a - 1)) - (a - 1) ln x),
// S the a - 2 logarithms ln(x - 1), ..., ln(x - (a - 2)) as added, or their
// approximation, with the same ln(a - 1) and the same product. The
// arguments x - i are exact (x >= a, so x - i >= 2 and x - i is a multiple
// of x's last place below 2^64 of them), and at most x - 1. So the two
// differ by the difference of the sums (bounded by the running sum's error
// and the approximation's) and by the roundings of the addition and the two
// subtractions in each, at most u (S + ln(a - 1) + (a - 1) ln x + 1)
// apiece: 6 u in all, taken as 8 u ((2 a - 2) ln x + 1).
std::optional<BoundedValue> ApproximateObjectiveAt(int32_t a, long double x) {
  const long double top = x - 1;
  const long double z0 = x - static_cast<long double>(a - 2);
  if (a < 3 || !(x >= static_cast<long double>(a)) || !LogRunApproximable(z0, top)) {
    return std::nullopt;
  }
  const long double ln_x = Ln(x);
  const long double product = static_cast<long double>(a - 1) * ln_x;
  const long double ln_top = Ln(top);
  const BoundedValue sum = LogRunApproximation(z0, top, a - 2, ln_top);
  const long double assembly = 8 * UnitRoundoff * (2 * static_cast<long double>(a - 1) * ln_x + 1);
  return BoundedValue{1 - ((sum.value + Ln(static_cast<long double>(a - 1))) - product),
                      sum.bound + RunningLogSumError(a - 2, ln_top) + assembly};
}

}  // namespace

// Shrinks the step until a probe beats F(a), then doubles it until the
// objective stops falling, then minimises over the last bracket. Every
// comparison goes through the certified order, which decides it as the
// values would.
long double FirstRepeatSearch(int32_t a) {
  // The probes are their own keys: the search holds each probe's argument
  // in place of its value, and the certified order compares the values.
  const auto objective = [](long double y) { return y; };
  const auto approximate = [a](long double y) { return ApproximateObjectiveAt(a, y); };
  const auto exact = [a](long double y) { return FirstRepeatObjective(a, y); };
  CertifiedOrder<long double, decltype(approximate), decltype(exact)> order(approximate, exact);
  const long double half_tol = SearchTolerance / 2;
  const long double x = static_cast<long double>(a);
  long double d = x;
  const long double f0 = objective(x);
  long double h;
  do {
    h = objective(x + d);
    d = d / 2;
  } while (!order(h, f0) && !(std::fabs(d) < half_tol));
  if (std::fabs(d) < half_tol) return x + d;

  d = 2 * d;
  long double current = x;
  long double previous;
  long double f_current;
  do {
    previous = current;
    current = x + d;
    f_current = h;
    d = 2 * d;
    h = objective(x + d);
  } while (!order.AtMost(f_current, h) && !(d >= SearchCeiling));
  return FibonacciMinimise(objective, previous, x + d, SearchTolerance, order);
}

Estimate FirstRepeatEstimate(int32_t a, EstimateFlags& flags) {
  if (a == 1) return 0;
  if (a < 1 || a > MaxRestarts + 1) {
    flags.overflow = true;
    return -1;
  }
  const long double x = FirstRepeatSearch(a);
  if (x < OverflowLimit) return Round(x);
  flags.overflow = true;
  return -1;
}

Estimate PluginEstimate(const FrequencyTable& table, EstimateFlags& flags) {
  const int32_t n = table.n;
  const int32_t* f = table.f.data();
  if (n < 1 || n > MaxRestarts) {  // no such table passes the reader
    flags.overflow = true;
    return -1;
  }
  int32_t c = 2;
  while (c <= n && f[c] == 0) ++c;
  if (c == n + 1) {
    const Estimate p = FirstRepeatEstimate(WrapAdd(f[1], 1), flags);
    return flags.overflow ? -1 : p;
  }
  Estimate p = SchnabelEstimate(WrapAdd(f[c], f[1]), WrapAdd(WrapMul(c, f[c]), f[1]), flags);
  if (flags.overflow) return -1;
  for (int32_t j = c + 1; j <= n; ++j) {
    if (f[j] <= 0) continue;
    p = WrapAdd(p, SchnabelEstimate(f[j], WrapMul(j, f[j]), flags));
    if (flags.overflow) return -1;
  }
  return p;
}

}  // namespace frq
