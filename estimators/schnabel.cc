#include "estimators/schnabel.h"

#include <cmath>

#include "estimators/certified_order.h"
#include "estimators/ext_math.h"
#include "estimators/fibonacci_minimise.h"
#include "estimators/integer_log.h"
#include "estimators/log_sum_bound.h"

namespace frq {

long double DistinctRatio(long double x) {
  const long double t = Exp(-x);
  const long double u = 1 - t;
  return u / x;
}

long double DistinctRatioRoot(long double a, long double z, long double e, long double tol) {
  while (std::fabs(a - z) > tol) {
    const long double m = a + (z - a) / 2;
    if (e > DistinctRatio(m)) {
      z = m;
    } else {
      a = m;
    }
  }
  return z;
}

namespace {

// The likelihood at the integer b = Round(x), as specified: the K
// logarithms added upwards from 0, then N ln b subtracted.
long double LogLikelihoodAt(int32_t K, int32_t N, int64_t b) {
  const long double s = SumOfIntegerLogs(b - K + 1, b);
  return s - static_cast<long double>(N) * IntegerLog(b);
}

long double ObjectiveAt(int32_t K, int32_t N, int64_t b) { return 1 - LogLikelihoodAt(K, N, b); }

// The objective's stand-in at x: its key is b = Round(x), since the value
// depends on nothing else. Both the value as computed and the approximation
// share ln b and the product N ln b, and are
//   1 - (S - N ln b),  S the K logarithms as added, or their approximation,
// so they differ by the difference of the two sums (bounded by the running
// sum's error and the approximation's) and by the roundings of the two
// subtractions in each, at most u (S + N ln b + 1) apiece: 4 u in all,
// taken as 8 u ((K + N) ln b + 1).
StandIn<int64_t> ObjectiveStandIn(int32_t K, int32_t N, long double x) {
  const int64_t b = Round(x);
  const int64_t z0 = b - K + 1;
  const auto top = static_cast<long double>(b);
  if (K < 1 || N < 1 || z0 < 1 || !LogRunApproximable(static_cast<long double>(z0), top)) {
    return {b, 0, 0, false};
  }
  const long double ln_b = IntegerLog(b);
  const long double product = static_cast<long double>(N) * ln_b;
  const BoundedValue sum = LogRunApproximation(static_cast<long double>(z0), top, K, ln_b);
  const long double approx = 1 - (sum.value - product);
  const long double assembly =
      8 * UnitRoundoff * ((static_cast<long double>(K) + static_cast<long double>(N)) * ln_b + 1);
  return {b, approx, sum.bound + RunningLogSumError(K, ln_b) + assembly, true};
}

// DistinctRatio at the j-th doubling probe tol 2^j. For the search tolerance
// these probes are the same in every search, so their ratios are kept.
long double DoublingRatio(long double tol, int j, long double probe) {
  constexpr int Kept = 64;
  static long double ratios[Kept];
  static bool known[Kept];
  if (tol != SearchTolerance || j >= Kept) return DistinctRatio(probe);
  if (!known[j]) {
    ratios[j] = DistinctRatio(probe);
    known[j] = true;
  }
  return ratios[j];
}

// The first doubling probe whose ratio falls below e, and the one before it
// (0 when the first probe already does: the ceiling path).
void DoublingBracket(long double e, long double tol, long double& previous, long double& probe) {
  previous = 0;
  probe = tol;
  for (int j = 0; !(DoublingRatio(tol, j, probe) < e); ++j) {
    previous = probe;
    probe = 2 * probe;
  }
}

}  // namespace

long double SchnabelLogLikelihood(int32_t K, int32_t N, long double x) {
  return LogLikelihoodAt(K, N, Round(x));
}

long double SchnabelObjective(int32_t K, int32_t N, long double x) {
  return ObjectiveAt(K, N, Round(x));
}

long double SchnabelSearch(int32_t K, int32_t N, long double tol, long double lo) {
  const long double e = static_cast<long double>(K) / static_cast<long double>(N);
  long double previous;
  long double probe;
  DoublingBracket(e, tol, previous, probe);
  const long double root = previous == 0
                               ? static_cast<long double>(N) / SearchCeiling
                               : DistinctRatioRoot(previous, probe, e, tol);
  const long double upper = static_cast<long double>(N) / root;
  const auto exact = [K, N](int64_t b) { return ObjectiveAt(K, N, b); };
  CertifiedOrder<int64_t, decltype(exact)> order(exact);
  return FibonacciMinimise([K, N](long double x) { return ObjectiveStandIn(K, N, x); }, lo,
                           upper, tol, order);
}

Estimate SchnabelEstimate(int32_t K, int32_t N, EstimateFlags& flags) {
  if (K == 1) return 1;
  if (K < 1 || N < 1 || K > MaxRestarts || N > MaxRestarts) {
    flags.overflow = true;
    return -1;
  }
  const long double x = SchnabelSearch(K, N, SearchTolerance, static_cast<long double>(K));
  if (x < OverflowLimit) return Round(x);
  flags.overflow = true;
  return -1;
}

}  // namespace frq
