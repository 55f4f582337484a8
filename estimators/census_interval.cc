#include "estimators/census_interval.h"

#include <cmath>

#include "estimators/ext_math.h"
#include "estimators/stirling.h"
#include "input/frequency_table.h"  // MaxRestarts

namespace frq {

namespace {

// ln(1 + diff / den) for den > 0 and den + diff > 0, to a few units in the
// last place of the result: log1p where the quotient is small, else the
// logarithm of the quotient, whose rounding then weighs at most 2.5 units
// against a result of at least ln 1.5 in size.
long double LnOnePlus(long double diff, long double den) {
  if (2 * std::fabs(diff) <= den) return std::log1p(diff / den);
  return Ln((den + diff) / den);
}

// A value and the sum of the magnitudes it was formed from, which bounds
// its rounding error in units of the last place.
struct Formed {
  long double value = 0;
  long double scale = 0;
};

// ln(M! / ((M - k)! M^k)), the sum of ln(1 - j/M) over j < k, for M >= k >= 1.
Formed LnFallingShare(int32_t k, int64_t M) {
  const int64_t b = M - k;
  const long double m = static_cast<long double>(M);
  if (M < 64) {
    Formed direct;
    for (int32_t j = 1; j < k; ++j) {
      const long double term = LnOnePlus(-j, m);
      direct.value += term;
      direct.scale += std::fabs(term);
    }
    return direct;
  }
  const long double rest = static_cast<long double>(b);
  // From 16 on, all nine terms of Stirling's series leave out less than
  // 2e-23 (ln x! = (x + 1/2) ln x - x + ln(2 pi)/2 + the series).
  if (b >= 16) {
    // (b + 1/2) ln(M/b) - k: both about k, their difference about -k^2/(2M);
    // no term grows with M.
    const long double lead = (rest + 0.5L) * LnOnePlus(k, rest);
    return {lead - k + StirlingSeries(m, StirlingTerms) - StirlingSeries(rest, StirlingTerms),
            lead + k + 1};
  }
  // (b + 1/2) ln M - M + ln(2 pi)/2 + remainder(M) - ln b!, with M below
  // k + 16 and b! taken term by term.
  long double ln_rest_factorial = 0;
  for (int64_t i = 2; i <= b; ++i) ln_rest_factorial += Ln(static_cast<long double>(i));
  const long double lead = (rest + 0.5L) * Ln(m);
  return {lead - m + HalfLnTwoPi + StirlingSeries(m, StirlingTerms) - ln_rest_factorial,
          lead + m + 1 + ln_rest_factorial};
}

// 2^-56 and 2^-57: 256 and 128 units in the last place of the magnitudes a
// value was formed from. Each form takes at most about 20 such units (see
// the comments above), and CensusDropClosedForm's test holds the forms to
// their bounds.
constexpr long double ClosedFormUnits = 0x1p-56L;
constexpr long double SumUnits = 0x1p-57L;

bool WithinDrop(int32_t k, int32_t n, int64_t M, int64_t best) {
  const LogLikelihoodDrop fast = CensusDropClosedForm(k, n, M, best);
  const long double margin = fast.value + IntervalDrop;
  if (margin > fast.bound) return true;
  if (margin < -fast.bound) return false;
  return CensusDropSum(k, n, M, best).value + IntervalDrop >= 0;
}

}  // namespace

long double CensusLikelihoodStep(int32_t k, int32_t n, int64_t M) {
  // ln((M + 1) / (M + 1 - k)) - n ln((M + 1) / M)
  return LnOnePlus(k, static_cast<long double>(M + 1 - k)) -
         n * LnOnePlus(1, static_cast<long double>(M));
}

LogLikelihoodDrop CensusDropClosedForm(int32_t k, int32_t n, int64_t M, int64_t best) {
  const Formed at = LnFallingShare(k, M);
  const Formed at_best = LnFallingShare(k, best);
  const long double power =
      static_cast<long double>(k - n) *
      LnOnePlus(static_cast<long double>(M - best), static_cast<long double>(best));
  return {at.value - at_best.value + power,
          ClosedFormUnits * (at.scale + at_best.scale + std::fabs(power))};
}

LogLikelihoodDrop CensusDropSum(int32_t k, int32_t n, int64_t M, int64_t best) {
  const int64_t shift = M - best;
  const long double m = static_cast<long double>(M);
  // Neumaier's compensated sum.
  long double sum = 0;
  long double compensation = 0;
  for (int32_t j = 1; j < k; ++j) {
    // j * shift is exact (below 2^50); the denominator is rounded once.
    const long double term =
        LnOnePlus(static_cast<long double>(j * shift), static_cast<long double>(best - j) * m);
    const long double next = sum + term;
    compensation += std::fabs(sum) >= std::fabs(term) ? (sum - next) + term : (term - next) + sum;
    sum = next;
  }
  sum += compensation;
  const long double power =
      static_cast<long double>(k - n) *
      LnOnePlus(static_cast<long double>(shift), static_cast<long double>(best));
  return {sum + power, SumUnits * (std::fabs(sum) + std::fabs(power))};
}

std::optional<CensusInterval> CensusLikelihoodInterval(int32_t k, int32_t n) {
  if (k < 1 || k >= n || n > MaxRestarts) return std::nullopt;
  CensusInterval interval;

  // M*: the first M whose step is negative. The continuous maximiser x0
  // solves sum over j < k of j/(x - j) = n - k, so x0 <= k - 1 + k(k-1) /
  // (2(n-k)), and the step at that bound plus 2 is negative.
  const int64_t K = k;
  int64_t lo = K;
  int64_t hi = K + (K * (K - 1) + 2 * (n - K) - 1) / (2 * (n - K)) + 1;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (CensusLikelihoodStep(k, n, mid) < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  interval.best = lo;

  // Low end: ln L rises on [k, M*], and M* itself lies within the drop.
  lo = K;
  hi = interval.best;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (WithinDrop(k, n, mid, interval.best)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  interval.low = lo;

  // High end: ln L falls after M* and tends to minus infinity (k < n), so a
  // doubling step finds a point outside, then bisection the last inside.
  int64_t step = interval.best - interval.low + 1;
  while (WithinDrop(k, n, interval.best + step, interval.best)) step *= 2;
  lo = interval.best;
  hi = interval.best + step;
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (WithinDrop(k, n, mid, interval.best)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  interval.high = lo;
  return interval;
}

}  // namespace frq
