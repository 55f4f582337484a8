#include "estimators/sampling_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "estimators/chao1.h"
#include "estimators/ext_math.h"
#include "estimators/fewest_reaching.h"
#include "estimators/quantiles.h"
#include "estimators/stirling.h"

namespace frq {

namespace {

// ln((den + diff) / den) for den > 0 and den + diff > 0: log1p where the
// quotient is small, else the logarithm of the quotient, whose rounding
// then weighs at most a few units against a result of at least ln 1.5. For
// whole numbers below 2^64 den + diff is exact.
long double LnOnePlus(long double diff, long double den) {
  if (2 * std::fabs(diff) <= den) return std::log1p(diff / den);
  return Ln((den + diff) / den);
}

// Up to this many factors, the sum of their logarithms costs no more than
// the closed form, so ln C(n-m, c)/C(n, c) is summed factor by factor; so
// it is up to 16 factors when fewer than 16 restarts are left (b below).
constexpr int64_t DirectFactors = 3;

// From 16 on, all nine terms of Stirling's series leave out less than
// 2e-23 (see estimators/stirling.h).
constexpr int64_t StirlingFrom = 16;

// Stirling's series S(x) for x >= 16 with the terms it needs there: nine
// leave out less than 2e-23, five from 300 on and three from 10^4 on less
// than 1e-30 (691/(360360 x^11) and 1/(1680 x^7)).
long double Series(long double x) {
  if (x >= 1e4L) return StirlingSeries(x, 3);
  if (x >= 300) return StirlingSeries(x, 5);
  return StirlingSeries(x, StirlingTerms);
}

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// e^-64 < 2^-92: a chance below it leaves 1 - chance at 1 in the extended
// type, whose half unit at 1 is 2^-64.
constexpr long double NegligibleLn = -64;

}  // namespace

long double LnMissChance(int64_t n, int64_t m, int64_t c) {
  if (m == 0 || c == 0) return 0;
  if (m > n - c) return -Infinity;
  // The ratio is symmetric in m and c: the smaller of them counts the
  // factors, the larger sits in each.
  const int64_t s = std::min(m, c);
  const int64_t t = std::max(m, c);
  const int64_t b = n - s - t;
  const long double small = static_cast<long double>(s);
  const long double large = static_cast<long double>(t);
  const long double rest = static_cast<long double>(b);
  const long double all = static_cast<long double>(n);
  if (s <= DirectFactors || (b < StirlingFrom && s <= StirlingFrom)) {
    // The sum of ln(1 - t/(n - j)) over j < s: terms of one sign.
    long double sum = 0;
    for (int64_t j = 0; j < s; ++j) sum += LnOnePlus(-large, static_cast<long double>(n - j));
    return sum;
  }
  // ln (b+s)! + ln (b+t)! - ln b! - ln n! by Stirling's series, n = b+s+t;
  // b + s, b + t and n are at least 16.
  const long double series = Series(rest + small) + Series(rest + large) - Series(all);
  if (b >= StirlingFrom) {
    // The (x + 1/2) ln x terms regrouped into logarithms of ratios, so that
    // no term grows with n: each is about s t / b and the result about
    // -s t / n. The -x terms and the constants cancel. s t and b n are
    // below 2^62, exact.
    const long double lead = (rest + 0.5L) * LnOnePlus(small * large, rest * all) -
                             small * LnOnePlus(large, rest + small) -
                             large * LnOnePlus(small, rest + large);
    return lead + (series - Series(rest));
  }
  // b below 16 (and s above 16): ln b! term by term. The result, the log
  // of C(b+s, s) / C(n, s), lies then so far below 0 that an error of a few
  // units of n ln n in it is small beside it.
  long double ln_rest_factorial = 0;
  for (int64_t i = 2; i <= b; ++i) ln_rest_factorial += Ln(static_cast<long double>(i));
  const long double lead = (rest + 0.5L) * Ln(all) +
                           (rest + small + 0.5L) * Ln((rest + small) / all) +
                           (rest + large + 0.5L) * Ln((rest + large) / all) - rest + HalfLnTwoPi;
  return lead + series - ln_rest_factorial;
}

SamplingCurve::SamplingCurve(FrequencyClasses record) : record_(std::move(record)) {
  const long double n = static_cast<long double>(record_.n);
  long double accounted = 0;  // sum of c f_c
  for (const FrequencyClass& entry : record_.classes) {
    const long double optima = static_cast<long double>(entry.optima);
    if (entry.visits == 1) f1_ = optima;
    if (entry.visits == 2) f2_ = optima;
    accounted += static_cast<long double>(entry.visits) * optima;
  }
  coverage_residue_ = (n - accounted) / n;

  // Chao1 - k and the coverage as the richness estimators form them, so
  // that the values at n are the main CSV's; at n = 1, where the coverage
  // estimate is 0/0, Good's 1 - f1/n.
  f0_ = Chao1Excess(n, f1_, f2_);
  observed_coverage_ = SampleCoverage(n, f1_, f2_).value_or(1 - f1_ / n);

  if (f0_ > 0) {
    // q = n f0 / (n f0 + f1), the chance that the next restart finds no
    // new optimum, as the extrapolation reads it.
    const long double total = n * f0_ + f1_;
    ln_q_ = 2 * f1_ <= total ? std::log1p(-f1_ / total) : Ln(n * f0_ / total);
  }
  const long double denominator = (n - 1) * f1_ + 2 * f2_;
  if (denominator > 0) {
    ln_a_ = 4 * f2_ <= denominator ? std::log1p(-2 * f2_ / denominator)
                                   : Ln((n - 1) * f1_ / denominator);
  }
}

long double SamplingCurve::ExtrapolatedOptima(long double extra) const {
  if (!(f0_ > 0) || extra == 0) return static_cast<long double>(record_.k);
  return static_cast<long double>(record_.k) + f0_ * -std::expm1(extra * ln_q_);
}

long double SamplingCurve::ExtrapolatedCoverage(long double extra) const {
  if (extra == 0 || f1_ == 0) return observed_coverage_;
  return 1 - (f1_ / static_cast<long double>(record_.n)) * Exp((extra + 1) * ln_a_);
}

long double SamplingCurve::ExtrapolatedVariance(long double extra) const {
  // k_m = k + f0 G, G = 1 - q^extra, q = n f0 / T, T = n f0 + f1, with k the
  // sum of the f_c and f0 a function of f1 and f2; n is the design's, fixed.
  // d_c = 1 for every class, plus for c = 1 and 2 what f0 and q add:
  //   d k_m / d f0 = G - extra q^extra f1 / T,  d k_m / d f1 (in q) = extra q^extra f0 / T.
  long double d1 = 1;
  long double d2 = 1;
  if (f1_ > 0 && extra > 0) {
    const long double n = static_cast<long double>(record_.n);
    const long double total = n * f0_ + f1_;
    // q = 0 when f0 = 0: q^extra is then 0.
    const long double kept = f0_ > 0 ? Exp(extra * ln_q_) : 0;
    const long double grown = f0_ > 0 ? -std::expm1(extra * ln_q_) : 1;
    const long double by_f0 = grown - extra * kept * f1_ / total;
    const long double by_f1 = extra * kept * f0_ / total;
    const Chao1ExcessSlopes f0_by = Chao1ExcessSlopesAt(n, f1_, f2_);
    d1 = 1 + by_f0 * f0_by.by_f1 + by_f1;
    d2 = 1 + by_f0 * f0_by.by_f2;
  }
  return ClassVariance(d1, d2, 1);
}

long double SamplingCurve::ExtrapolatedCoverageVariance(long double extra) const {
  // C = 1 - (f1/n) A^(t+1), A = (n-1) f1 / D, D = (n-1) f1 + 2 f2:
  //   dA/df1 = 2 (n-1) f2 / D^2,  dA/df2 = -2 (n-1) f1 / D^2.
  const long double n = static_cast<long double>(record_.n);
  const long double d = (n - 1) * f1_ + 2 * f2_;
  if (!(f1_ > 0) || !(d > 0)) return 0;          // C stays where it is, without spread
  const long double power = Exp(extra * ln_a_);  // A^t; A > 0 here
  const long double slope = (f1_ / n) * (extra + 1) * power * (2 * (n - 1) / (d * d));
  const long double e1 = -Exp((extra + 1) * ln_a_) / n - slope * f2_;
  const long double e2 = slope * f1_;
  return ClassVariance(e1, e2, 0);
}

long double SamplingCurve::ClassVariance(long double by_f1, long double by_f2,
                                         long double by_other) const {
  long double squares = 0;
  long double sum = 0;
  for (const FrequencyClass& entry : record_.classes) {
    const long double optima = static_cast<long double>(entry.optima);
    const long double d = entry.visits == 1 ? by_f1 : entry.visits == 2 ? by_f2 : by_other;
    squares += d * d * optima;
    sum += d * optima;
  }
  return squares - sum * sum / (static_cast<long double>(record_.k) + f0_);
}

CurvePoint SamplingCurve::At(int64_t m) const {
  CurvePoint point;
  point.m = m;
  long double variance;
  long double coverage_variance;
  if (m < record_.n) {
    point.method = CurveMethod::Interpolated;
    const long double n = static_cast<long double>(record_.n);
    // C(n-c, m)/C(n, m) = C(n-c, m)/C(n-1, m) times (n-m)/n: one ratio
    // serves both sums, and both logarithms are negative.
    const long double ln_kept_share = LnOnePlus(-static_cast<long double>(m), n);
    // Each of the c - 1 factors of C(n-c, m)/C(n-1, m) is at most
    // (n-1-m)/(n-1): past e^-64 the chance of a miss vanishes beside 1 in
    // the extended type, and the logarithm need not be formed.
    const long double ln_factor_bound =
        m < record_.n - 1 ? LnOnePlus(-static_cast<long double>(m), n - 1) : -Infinity;
    long double optima = 0;
    long double squares = 0;
    long double coverage = coverage_residue_;
    long double coverage_squares = 0;  // sum e_c^2 f_c
    long double coverage_slopes = 0;   // sum e_c f_c
    for (const FrequencyClass& entry : record_.classes) {
      const long double f = static_cast<long double>(entry.optima);
      const long double others = static_cast<long double>(entry.visits - 1);
      const long double ln_missed = others > 0 && others * ln_factor_bound < NegligibleLn
                                        ? -Infinity
                                        : LnMissChance(record_.n - 1, m, entry.visits - 1);
      const long double seen = -std::expm1(ln_missed + ln_kept_share);
      optima += f * seen;
      squares += f * seen * seen;
      const long double share = static_cast<long double>(entry.visits) / n;
      coverage += f * share * -std::expm1(ln_missed);
      // e_c = -(c/n) C(n-c, m) / C(n-1, m).
      const long double slope = -share * Exp(ln_missed);
      coverage_squares += slope * slope * f;
      coverage_slopes += slope * f;
    }
    point.optima = optima;
    point.coverage = coverage;
    const long double all = static_cast<long double>(record_.k) + f0_;
    variance = squares - optima * optima / all;
    coverage_variance = coverage_squares - coverage_slopes * coverage_slopes / all;
  } else {
    point.method = m == record_.n ? CurveMethod::Observed : CurveMethod::Extrapolated;
    const long double extra = static_cast<long double>(m - record_.n);
    point.optima = ExtrapolatedOptima(extra);
    point.coverage = ExtrapolatedCoverage(extra);
    variance = ExtrapolatedVariance(extra);
    coverage_variance = ExtrapolatedCoverageVariance(extra);
  }
  // A table whose k falls short of its classes can make the forms negative.
  if (!(variance > 0)) variance = 0;
  if (!(coverage_variance > 0)) coverage_variance = 0;
  const long double half_width = NormalQuantile975 * std::sqrt(variance);
  point.optima_low = std::max(point.optima - half_width, 0.0L);
  point.optima_high = point.optima + half_width;
  // Cut to [0, 1], but never past C_m itself, which counts that overshoot
  // n can put below 0.
  const long double coverage_half_width = NormalQuantile975 * std::sqrt(coverage_variance);
  point.coverage_low =
      std::min(point.coverage, std::max(point.coverage - coverage_half_width, 0.0L));
  point.coverage_high =
      std::max(point.coverage, std::min(point.coverage + coverage_half_width, 1.0L));
  return point;
}

std::vector<CurvePoint> SamplingCurve::Points(int64_t end) const {
  std::vector<CurvePoint> points;
  for (const int64_t m : CurveRestarts(record_.n, end)) points.push_back(At(m));
  return points;
}

long double SamplingCurve::Optima(int64_t m) const {
  if (m < record_.n) return At(m).optima;
  return ExtrapolatedOptima(static_cast<long double>(m - record_.n));
}

long double SamplingCurve::Coverage(int64_t m) const {
  if (m < record_.n) return At(m).coverage;
  return ExtrapolatedCoverage(static_cast<long double>(m - record_.n));
}

ExtraRestarts SamplingCurve::RestartsForCoverage() const {
  if (observed_coverage_ >= CoverageGoal) return 0;
  if (!(ln_a_ < 0)) return std::nullopt;  // A = 1: the coverage stays where it is
  // (f1/n) A^(t+1) <= 1 - goal  <=>  t + 1 >= ln((1 - goal) n / f1) / ln A.
  const long double n = static_cast<long double>(record_.n);
  const long double estimate = Ln((1 - CoverageGoal) * n / f1_) / ln_a_ - 1;
  return FewestReaching(estimate,
                        [this](long double t) { return ExtrapolatedCoverage(t) >= CoverageGoal; });
}

ExtraRestarts SamplingCurve::RestartsForChao1Share() const {
  const long double k = static_cast<long double>(record_.k);
  const long double goal = Chao1ShareGoal * (k + f0_);
  if (k >= goal) return 0;
  // Here f0 > 0, so f1 > 0 and q < 1: f0 (1 - q^t) >= goal - k  <=>
  // t >= ln((k + f0 - goal) / f0) / ln q.
  const long double estimate = Ln((k + f0_ - goal) / f0_) / ln_q_;
  return FewestReaching(estimate,
                        [this, goal](long double t) { return ExtrapolatedOptima(t) >= goal; });
}

std::vector<int64_t> CurveRestarts(int64_t n, int64_t end) {
  std::vector<int64_t> points;
  const int64_t below = n - 1;
  if (below <= CurveSidePoints) {
    for (int64_t m = 1; m < n; ++m) points.push_back(m);
  } else {
    // 1 + i (n - 2) / 39 rounded, for i = 0 .. 39: from 1 to n - 1.
    constexpr int64_t Gaps = CurveSidePoints - 1;
    for (int64_t i = 0; i < CurveSidePoints; ++i) {
      points.push_back(1 + (2 * i * (n - 2) + Gaps) / (2 * Gaps));
    }
  }
  points.push_back(n);
  if (end > n) {
    const int64_t above = end - n;
    if (above <= CurveSidePoints) {
      for (int64_t t = 1; t <= above; ++t) points.push_back(n + t);
    } else {
      // n + i (end - n) / 40 rounded, for i = 1 .. 40: up to end.
      for (int64_t i = 1; i <= CurveSidePoints; ++i) {
        points.push_back(n + (2 * i * above + CurveSidePoints) / (2 * CurveSidePoints));
      }
    }
  }
  return points;
}

}  // namespace frq
