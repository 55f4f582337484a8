#include "estimators/schnabel.h"

#include <cmath>
#include <optional>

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

namespace {

// e > DistinctRatio(m) for m > 0, the test of both the doubling and the
// bisection, decided in double precision wherever that is certain, since
// expl costs five times as much as expm1.
//
// DistinctRatio(m) takes E = expl(-m) (within 8 u of e^-m, with u = 2^-64
// and the library's error taken as 4 units in the last place), then 1 - E
// (rounded: u more) and the quotient by m (u relative): it lies within
// 9 u / m + u r of the true ratio r = (1 - e^-m) / m. The double ratio
// -expm1(-m') / m' at m' = m rounded to double (relative 2^-53; r changes
// by at most as much, since |d ln r / d ln m| < 1 for m > 0), with expm1
// within 4 units (2^-50 relative) and the quotient rounded (2^-53), lies
// within 2^-49 r of r. So the two differ by less than 2^-48 r + 9 u / m,
// and the margin takes 2^-47 times the double ratio and 16 u / m; the gap
// e - ratio is rounded once, hence the margin's factor 1 + 2^-50.
bool BelowRatioTarget(long double e, long double m) {
  const auto m_double = static_cast<double>(m);
  const long double approx = -std::expm1(-m_double) / m_double;
  const long double margin = (approx * 0x1p-47L + 16 * UnitRoundoff / m) * (1 + 0x1p-50L);
  const long double gap = e - approx;
  if (gap > margin) return true;
  if (-gap > margin) return false;
  return e > DistinctRatio(m);
}

}  // namespace

long double DistinctRatioRoot(long double a, long double z, long double e, long double tol) {
  while (std::fabs(a - z) > tol) {
    const long double m = a + (z - a) / 2;
    if (BelowRatioTarget(e, m)) {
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

// The objective's approximation at b, for the certified order. The value
// as computed and the approximation share ln b and the product N ln b, and
// are
//   1 - (S - N ln b),  S the K logarithms as added, or their approximation,
// so they differ by the difference of the two sums (bounded by the running
// sum's error and the approximation's) and by the roundings of the two
// subtractions in each, at most u (S + N ln b + 1) apiece: 4 u in all,
// taken as 8 u ((K + N) ln b + 1).
std::optional<BoundedValue> ApproximateObjectiveAt(int32_t K, int32_t N, int64_t b) {
  const int64_t z0 = b - K + 1;
  const auto top = static_cast<long double>(b);
  if (K < 1 || N < 1 || z0 < 1 || !LogRunApproximable(static_cast<long double>(z0), top)) {
    return std::nullopt;
  }
  const long double ln_b = IntegerLog(b);
  const long double product = static_cast<long double>(N) * ln_b;
  const BoundedValue sum = LogRunApproximation(static_cast<long double>(z0), top, K, ln_b);
  const long double assembly =
      8 * UnitRoundoff * ((static_cast<long double>(K) + static_cast<long double>(N)) * ln_b + 1);
  return BoundedValue{1 - (sum.value - product),
                      sum.bound + RunningLogSumError(K, ln_b) + assembly};
}

// The first doubling probe whose ratio falls below e, and the one before it
// (0 when the first probe already does: the ceiling path).
void DoublingBracket(long double e, long double tol, long double& previous, long double& probe) {
  previous = 0;
  probe = tol;
  while (!BelowRatioTarget(e, probe)) {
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

long double SchnabelUpperEnd(int32_t K, int32_t N, long double tol) {
  const long double e = static_cast<long double>(K) / static_cast<long double>(N);
  long double previous;
  long double probe;
  DoublingBracket(e, tol, previous, probe);
  const long double root = previous == 0 ? static_cast<long double>(N) / SearchCeiling
                                         : DistinctRatioRoot(previous, probe, e, tol);
  return static_cast<long double>(N) / root;
}

long double SchnabelSearch(int32_t K, int32_t N, long double tol, long double lo) {
  const long double upper = SchnabelUpperEnd(K, N, tol);
  // The objective depends on x only through b = Round(x): the minimiser
  // holds b for each probe, and the certified order compares the values.
  const auto approximate = [K, N](int64_t b) { return ApproximateObjectiveAt(K, N, b); };
  const auto exact = [K, N](int64_t b) { return ObjectiveAt(K, N, b); };
  CertifiedOrder<int64_t, decltype(approximate), decltype(exact)> order(approximate, exact);
  return FibonacciMinimise([](long double x) { return int64_t{Round(x)}; }, lo, upper, tol, order);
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
