#include "estimators/richness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "estimators/chao1.h"
#include "estimators/ext_math.h"
#include "estimators/quantiles.h"

namespace frq {

namespace {

// A value stored as a double, or none when it is not a finite number.
std::optional<double> Stored(long double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<double>(value);
}

// The rare optima of ACE (found 1 to 10 times) and their sums.
struct RareOptima {
  long double f[AceRareLimit + 1] = {};  // f[1..10]
  long double species = 0;               // S_rare
  long double visits = 0;                // N_rare
  long double pair_visits = 0;           // sum of i (i - 1) f[i]
};

RareOptima RareOf(const FrequencyClasses& record) {
  RareOptima rare;
  for (const FrequencyClass& entry : record.classes) {
    if (entry.visits > AceRareLimit) break;
    const int32_t i = entry.visits;
    const long double count = entry.optima;
    rare.f[i] = count;
    rare.species += count;
    rare.visits += i * count;
    rare.pair_visits += static_cast<long double>(i * (i - 1)) * count;
  }
  return rare;
}

// R vegan 2.6-4's estimateR, se.ACE: the gradient of its ACE with respect
// to f[1..10], term for term as vegan writes it (its own partial
// derivatives, which use 1 - f1/(1 - N_rare) for the coverage), and the
// variance sum_ij G_i G_j (diag(f) - f f' / S_ACE). None for a negative
// variance.
std::optional<long double> AceStandardError(const RareOptima& rare, long double ace) {
  const long double* a = rare.f + 1;  // a[0..9] = f[1..10]
  long double sum_ia = 0, sum_a = 0, sum_pairs = 0;
  for (int i = 1; i <= AceRareLimit; ++i) {
    sum_ia += i * a[i - 1];
    sum_a += a[i - 1];
    sum_pairs += static_cast<long double>(i * (i - 1)) * a[i - 1];
  }
  const long double e4 = sum_ia;
  const long double e7 = 1 - a[0] / (1 - sum_ia);
  const long double e8 = 1 / e7;
  const long double e10 = sum_a;
  const long double e12 = sum_pairs;
  const long double e13 = sum_a * sum_pairs;
  const long double e14 = e7 * e4;
  const long double e15 = e4 - 1;
  const long double e16 = e14 * e15;
  const long double e18 = e13 / e16 - 1;
  const long double e20 = sum_a + a[0] * e18;
  const long double e23 = (1 - sum_ia) * (1 - sum_ia);
  const long double e25 = 1 / (1 - sum_ia) + a[0] / ((1 - sum_ia) * (1 - sum_ia));
  const long double e26 = e7 * e7;
  const long double e35 = e16 * e16;
  long double gradient[AceRareLimit];
  for (int i = 1; i <= AceRareLimit; ++i) {
    gradient[i - 1] =
        a[0] * i / (e23 * e26) * e20 +
        e8 * (1 + a[0] * ((e12 + (e10 * i * (i - 1))) / e16 -
                          e13 * ((e7 * i - (a[0] * i / e23) * e4) * e15 + e14 * i) / e35));
  }
  gradient[0] = e25 / e26 * e20 +
                e8 * (1 + (e18 + a[0] * (e12 / e16 - e13 * ((e7 - e25 * e4) * e15 + e14) / e35)));
  long double squares = 0, weighted = 0;
  for (int i = 0; i < AceRareLimit; ++i) {
    squares += gradient[i] * gradient[i] * a[i];
    weighted += gradient[i] * a[i];
  }
  const long double variance = squares - weighted * weighted / ace;
  if (!(variance >= 0)) return std::nullopt;
  return std::sqrt(variance);
}

// The numerators of the jackknife coefficients, expanded (sympy, from the
// sum in richness.h; the leading powers cancel there, so the sum itself
// cannot be evaluated for large n): Numerator[order - 1][c - 1] holds the
// coefficients from the highest power of n down, degree c.
constexpr int64_t Numerator[JackknifeMaxOrder][JackknifeMaxOrder][JackknifeMaxOrder + 1] = {
    {{1, -1}},
    {{2, -3}, {-1, 4, -4}},
    {{3, -6}, {-3, 15, -19}, {1, -9, 27, -27}},
    {{4, -10}, {-6, 36, -55}, {4, -42, 148, -175}, {-1, 16, -96, 256, -256}},
    {{5, -15},
     {-10, 70, -125},
     {10, -120, 485, -660},
     {-5, 90, -610, 1845, -2101},
     {1, -25, 250, -1250, 3125, -3125}},
};

// The coefficient of f[c] in the jackknife of order `order`, for c <= order <= n.
long double JackknifeCoefficient(long double n, int32_t order, int32_t c) {
  const int64_t* numerator = Numerator[order - 1][c - 1];
  long double value = 0;
  for (int32_t power = 0; power <= c; ++power) value = value * n + numerator[power];
  for (int32_t t = 0; t < c; ++t) value /= n - t;
  return value;
}

// Burnham and Overton (1979): starting from order 1, the jackknives of
// orders j and j + 1 differ by D = sum of b_c f[c], b_c the difference of
// their coefficients; given k, f is taken as multinomial, so
//   var D = k / (k - 1) (sum of b_c^2 f[c] - D^2 / k),
// and the next order is taken while D > 1.96 sqrt(var D): the test at 5%,
// two-sided, moving on only for a significant rise. A higher order is there
// to remove more of a bias that makes k too low; a significant fall (which
// files without singletons give) says it overcorrects, not that it is
// needed. A variance of 0 (k = 1, or every optimum in one class) tells
// nothing: the order stays. The variance is formed from the deviations of
// b_c from their mean D / k, so that it is 0 where it must be, and one
// below 2^-40 of the sum of b_c^2 f[c] is taken as 0: no count but rounding
// puts it there.
int32_t SelectJackknifeOrder(const FrequencyClasses& record) {
  const long double n = record.n;
  const long double k = record.k;
  const int32_t top = std::min(JackknifeMaxOrder, record.n);
  int32_t order = 1;
  if (!(k > 1)) return order;
  for (; order < top; ++order) {
    long double b[JackknifeMaxOrder + 1] = {};
    long double difference = 0;
    long double squares = 0;
    long double listed = 0;  // the optima in classes 1 .. order + 1
    for (int32_t c = 1; c <= order + 1; ++c) {
      const long double count = record.Count(c);
      b[c] = JackknifeCoefficient(n, order + 1, c) -
             (c <= order ? JackknifeCoefficient(n, order, c) : 0);
      difference += b[c] * count;
      squares += b[c] * b[c] * count;
      listed += count;
    }
    const long double mean = difference / k;
    long double spread = mean * mean * (k - listed);  // the optima whose b is 0
    for (int32_t c = 1; c <= order + 1; ++c) {
      spread += record.Count(c) * (b[c] - mean) * (b[c] - mean);
    }
    const long double variance = k / (k - 1) * spread;
    if (!(variance > 0x1p-40L * squares) || difference <= NormalQuantile975 * std::sqrt(variance)) {
      break;
    }
  }
  return order;
}

}  // namespace

long double Jackknife(const FrequencyClasses& record, int32_t order) {
  const long double n = record.n;
  long double sum = record.k;
  for (int32_t c = 1; c <= order; ++c) {
    sum += JackknifeCoefficient(n, order, c) * record.Count(c);
  }
  return sum;
}

RichnessEstimates EstimateRichness(const FrequencyClasses& record) {
  const long double n = record.n;
  const long double k = record.k;
  const long double f1 = record.Count(1);
  const long double f2 = record.Count(2);
  const long double f3 = record.Count(3);
  const long double f4 = record.Count(4);

  RichnessEstimates estimates;
  if (const std::optional<long double> coverage = SampleCoverage(n, f1, f2)) {
    estimates.coverage = Stored(*coverage);
  }

  // Chao1 = k + T and its variance, as vegan's specpool forms them.
  const long double excess = Chao1Excess(n, f1, f2);
  const long double variance = Chao1Variance(n, k, f1, f2);
  const long double chao1 = k + excess;
  estimates.chao1 = Stored(chao1);
  if (variance >= 0) {
    estimates.chao1_se = Stored(std::sqrt(variance));
    // Chao (1987): T is log-normal.
    const Chao1Interval interval = Chao1LogNormalInterval(k, excess, variance, NormalQuantile975);
    estimates.chao1_low = Stored(interval.low);
    estimates.chao1_high = Stored(interval.high);
  } else {
    estimates.negative_variance = true;
  }

  // Chiu, Wang, Walther and Chao (2014): Chao1 plus the correction that f3
  // and f4 give, f4 taken as 1 when it is 0; Chao1 itself for n <= 3.
  if (record.n <= 3) {
    estimates.ichao1 = estimates.chao1;
  } else {
    const long double f4_used = f4 == 0 ? 1 : f4;
    const long double lack = f1 - (n - 3) / (2 * (n - 1)) * f2 * f3 / f4_used;
    estimates.ichao1 = Stored(chao1 + (n - 3) / (4 * n) * f3 / f4_used * std::max(lack, 0.0L));
  }

  // ACE (Chao and Lee 1992) and ACE-1: rare optima are those found 1 to 10
  // times, C = 1 - f1 / N_rare their sample coverage, gamma^2 their
  // coefficient of variation.
  const RareOptima rare = RareOf(record);
  if (rare.species == 0) {
    estimates.no_rare_optima = true;
    estimates.ace = Stored(k);
    estimates.ace1 = Stored(k);
  } else if (const long double coverage = 1 - rare.f[1] / rare.visits; coverage == 0) {
    estimates.ace_undefined = true;
  } else {
    const long double abundant = k - rare.species;
    const long double gamma_squared = std::max(
        rare.species / coverage * rare.pair_visits / (rare.visits * (rare.visits - 1)) - 1, 0.0L);
    const long double ace =
        abundant + rare.species / coverage + rare.f[1] / coverage * gamma_squared;
    estimates.ace = Stored(ace);
    const std::optional<long double> ace_se = AceStandardError(rare, ace);
    if (ace_se) {
      estimates.ace_se = Stored(*ace_se);
    } else {
      estimates.negative_variance = true;
    }
    // ACE-1 corrects gamma^2 for its bias where the optima are very uneven.
    const long double corrected = std::max(
        gamma_squared * (1 + (1 - coverage) / coverage * rare.pair_visits / (rare.visits - 1)),
        0.0L);
    estimates.ace1 = Stored(abundant + rare.species / coverage + rare.f[1] / coverage * corrected);
  }

  estimates.jack1 = Stored(k + f1 * (n - 1) / n);
  estimates.jack1_se = Stored(std::sqrt(f1) * (n - 1) / n);
  estimates.jack2 =
      Stored(record.n == 1 ? k : k + f1 * (2 * n - 3) / n - f2 * (n - 2) * (n - 2) / (n * (n - 1)));
  estimates.jack_order = SelectJackknifeOrder(record);
  estimates.jack_bo = Stored(Jackknife(record, estimates.jack_order));
  return estimates;
}

}  // namespace frq
