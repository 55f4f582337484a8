#include "estimators/census_interval.h"

#include <cmath>

#include "estimators/ext_math.h"
#include "estimators/stirling.h"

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

// ln(1 + k/b) etc. in quadruple precision, the forms of LnFallingShare: the
// direct sum below M = 128, ln b! term by term for b = M - k below 64, and
// otherwise Stirling's series with ten terms, which leave out less than
// 2e-37 from 64 on (B_22 / (22 * 21 * 64^21)).
struct QuadFormed {
  Quad value = 0;
  Quad scale = 0;
};

// B_2m / (2m (2m - 1)) for m = 1 .. 10, as in stirling.cc, with
// B_20 = -174611/330.
Quad StirlingQuad(Quad x) {
  static constexpr int64_t Numerators[] = {1, -1, 1, -1, 1, -691, 1, -3617, 43867, -174611};
  static constexpr int64_t Denominators[] = {12,     360, 1260,   1680,   1188,
                                             360360, 156, 122400, 244188, 125400};
  const Quad y = 1 / (x * x);
  Quad sum = 0;
  for (int m = 9; m >= 0; --m) {
    sum = sum * y + static_cast<Quad>(Numerators[m]) / static_cast<Quad>(Denominators[m]);
  }
  return sum / x;
}

// ln(2 pi) / 2 as its nearest extended value (HalfLnTwoPi) and the
// remainder (mpmath at 60 digits).
const Quad HalfLnTwoPiQuad = QuadOf(0xEB3F8E4325F5A535p-64L, -0xD686DFFD77CDBFB8p-129L);

QuadFormed LnFallingShareQuad(int32_t k, int64_t M) {
  const Quad m = static_cast<Quad>(M);
  if (M < 128) {
    QuadFormed direct;
    for (int32_t j = 1; j < k; ++j) {
      const Quad term = log1pq(-static_cast<Quad>(j) / m);
      direct.value += term;
      direct.scale += term < 0 ? -term : term;
    }
    return direct;
  }
  const int64_t b = M - k;
  const Quad rest = static_cast<Quad>(b);
  if (b >= 64) {
    const Quad lead = (rest + Quad(0.5)) * log1pq(static_cast<Quad>(k) / rest);
    return {lead - k + StirlingQuad(m) - StirlingQuad(rest), lead + k + 1};
  }
  Quad ln_rest_factorial = 0;
  for (int64_t i = 2; i <= b; ++i) ln_rest_factorial += logq(static_cast<Quad>(i));
  const Quad lead = (rest + Quad(0.5)) * logq(m);
  return {lead - m + HalfLnTwoPiQuad + StirlingQuad(m) - ln_rest_factorial,
          lead + m + 1 + ln_rest_factorial};
}

// 2^-56 and 2^-57: 256 and 128 units in the last place of the magnitudes a
// value was formed from. Each form takes at most about 20 such units (see
// the comments above), and CensusDropClosedForm's test holds the forms to
// their bounds. 2^-100: some 8000 units of quadruple precision, where each
// form takes a few dozen.
constexpr long double ClosedFormUnits = 0x1p-56L;
constexpr long double SumUnits = 0x1p-57L;
constexpr long double QuadUnits = 0x1p-100L;
// 2^-60: 16 units in the last place of the magnitudes of a step's terms.
constexpr long double StepUnits = 0x1p-60L;

// Whether drop + IntervalDrop >= 0, the extended value first, quadruple
// precision where it lies within its bound of 0. A value within even that
// bound (some 1e-30 of the magnitudes, never met) is taken as it comes.
template <typename Fast, typename Exact>
bool WithinDropOf(Fast fast, Exact exact) {
  const LogLikelihoodDrop first = fast();
  const long double margin = first.value + IntervalDrop;
  if (margin > first.bound) return true;
  if (margin < -first.bound) return false;
  const QuadDrop second = exact();
  return second.value + QuadOf(IntervalDrop, IntervalDropRemainder) >= 0;
}

bool WithinDrop(int32_t k, int32_t n, int64_t M, int64_t best) {
  return WithinDropOf([=] { return CensusDropClosedForm(k, n, M, best); },
                      [=] { return CensusDropQuad(k, n, M, best); });
}

// For k = n: whether ln L(M) >= -IntervalDrop.
bool WithinRise(int32_t k, int64_t M) {
  return WithinDropOf([=] { return CensusRiseClosedForm(k, M); },
                      [=] { return CensusRiseQuad(k, M); });
}

// The largest M in [from, CensusRange) for which `inside` holds, given that
// it holds at `from` and fails for good after the last such M; `step` the
// first stride of the doubling. None when it holds at CensusRange - 1.
template <typename Inside>
std::optional<int64_t> LastInside(int64_t from, int64_t step, Inside inside) {
  int64_t lo = from;
  int64_t hi;
  for (;;) {
    if (step >= CensusRange - from) {
      if (inside(CensusRange - 1)) return std::nullopt;
      hi = CensusRange - 1;
      break;
    }
    if (!inside(from + step)) {
      hi = from + step;
      break;
    }
    lo = from + step;
    step *= 2;
  }
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (inside(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The smallest M in [lo, hi] for which `inside` holds, given that it holds
// at hi and from the first such M on.
template <typename Inside>
int64_t FirstInside(int64_t lo, int64_t hi, Inside inside) {
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (inside(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

bool CensusFallsAfter(int32_t k, int32_t n, int64_t M) {
  // ln L(M + 1) - ln L(M) = ln((M + 1) / (M + 1 - k)) - n ln((M + 1) / M):
  // each logarithm within 4 units of its last place (LnOnePlus), the
  // product and the difference rounded once more; the bound takes 16.
  const long double rise = LnOnePlus(k, static_cast<long double>(M + 1 - k));
  const long double fall = n * LnOnePlus(1, static_cast<long double>(M));
  const long double step = rise - fall;
  const long double bound = StepUnits * (rise + fall);
  if (step < -bound) return true;
  if (step > bound) return false;
  // log1pq within a unit of its last place, each quotient rounded once:
  // the sign is certain unless the step lies within some 2^-110 of the
  // terms, which no table has been seen to reach.
  const Quad rise_quad = log1pq(static_cast<Quad>(k) / static_cast<Quad>(M + 1 - k));
  const Quad fall_quad = static_cast<Quad>(n) * log1pq(1 / static_cast<Quad>(M));
  return rise_quad < fall_quad;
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

QuadDrop CensusDropQuad(int32_t k, int32_t n, int64_t M, int64_t best) {
  const QuadFormed at = LnFallingShareQuad(k, M);
  const QuadFormed at_best = LnFallingShareQuad(k, best);
  const Quad power =
      static_cast<Quad>(k - n) * log1pq(static_cast<Quad>(M - best) / static_cast<Quad>(best));
  return {at.value - at_best.value + power,
          QuadUnits * (at.scale + at_best.scale + (power < 0 ? -power : power))};
}

LogLikelihoodDrop CensusRiseClosedForm(int32_t k, int64_t M) {
  const Formed at = LnFallingShare(k, M);
  return {at.value, ClosedFormUnits * at.scale};
}

QuadDrop CensusRiseQuad(int32_t k, int64_t M) {
  const QuadFormed at = LnFallingShareQuad(k, M);
  return {at.value, QuadUnits * at.scale};
}

LogLikelihoodDrop CensusDropSum(int32_t k, int32_t n, int64_t M, int64_t best) {
  const int64_t shift = M - best;
  const long double m = static_cast<long double>(M);
  // Neumaier's compensated sum.
  long double sum = 0;
  long double compensation = 0;
  for (int32_t j = 1; j < k; ++j) {
    // j * shift is exact (below 2^55 for k <= 30000 and M below 2^40); the
    // denominator is rounded once.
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

std::optional<int64_t> CensusMaximiser(int32_t k, int32_t n) {
  if (k < 1 || k >= n) return std::nullopt;
  // M*: the first M whose step is negative. The continuous maximiser x0
  // solves sum over j < k of j/(x - j) = n - k, so x0 <= k - 1 + k(k-1) /
  // (2(n-k)), and the step at that bound plus 2 is negative. Below 2^61
  // for every k < n < 2^31.
  const int64_t K = k;
  const int64_t top = K + (K * (K - 1) + 2 * (n - K) - 1) / (2 * (n - K)) + 1;
  return FirstInside(K, top, [=](int64_t M) { return CensusFallsAfter(k, n, M); });
}

std::optional<CensusInterval> CensusLikelihoodInterval(int32_t k, int32_t n) {
  if (k < 1 || k > n) return std::nullopt;
  CensusInterval interval;
  if (k == n) {
    // ln L(M) rises towards 0: the first M within the drop of 0. It lies
    // near k^2 / (2 IntervalDrop), below 2^61.
    interval.unbounded = true;
    int64_t top = k;
    while (!WithinRise(k, top)) top *= 2;
    interval.low = FirstInside(k, top, [=](int64_t M) { return WithinRise(k, M); });
    return interval;
  }
  interval.best = *CensusMaximiser(k, n);
  // Low end: ln L rises on [k, M*], and M* itself lies within the drop.
  interval.low =
      FirstInside(k, interval.best, [&](int64_t M) { return WithinDrop(k, n, M, interval.best); });
  // High end: ln L falls after M* and tends to minus infinity (k < n), so a
  // doubling step finds a point outside, then bisection the last inside.
  const std::optional<int64_t> high =
      LastInside(interval.best, interval.best - interval.low + 1,
                 [&](int64_t M) { return WithinDrop(k, n, M, interval.best); });
  if (high) {
    interval.high = *high;
  } else {
    interval.high_beyond_range = true;
  }
  return interval;
}

}  // namespace frq
