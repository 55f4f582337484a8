#include "estimators/richness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "estimators/ext_math.h"

namespace frq {

namespace {

// A value stored as a double, or none when it is not a finite number.
std::optional<double> Stored(long double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<double>(value);
}

int64_t ClassCount(const FrequencyTable& table, int32_t c) {
  return c <= table.n ? table.f[static_cast<size_t>(c)] : 0;
}

// Chao and Jost (2012): 1 - (f1/n) (n-1) f1 / ((n-1) f1 + 2 f2).
long double Coverage(long double n, long double f1, long double f2) {
  if (f1 == 0) return 1;
  if (n == 1) return 1 - f1 / n;
  return 1 - (f1 / n) * ((n - 1) * f1 / ((n - 1) * f1 + 2 * f2));
}

// Abundance-based coverage estimator: rare optima are those found 1 to 10
// times. None when every rare optimum is a singleton (zero coverage).
std::optional<long double> Ace(const FrequencyTable& table, long double k) {
  int64_t rare = 0;
  int64_t rare_visits = 0;
  int64_t pair_visits = 0;  // sum of i (i - 1) f[i]
  for (int32_t i = 1; i <= AceRareLimit; ++i) {
    const int64_t count = ClassCount(table, i);
    rare += count;
    rare_visits += i * count;
    pair_visits += i * (i - 1) * count;
  }
  if (rare == 0) return k;
  const long double singletons = static_cast<long double>(ClassCount(table, 1));
  const long double visits = static_cast<long double>(rare_visits);
  const long double coverage = 1 - singletons / visits;
  if (coverage == 0) return std::nullopt;
  const long double s_rare = static_cast<long double>(rare);
  const long double gamma_squared = std::max(
      s_rare / coverage * static_cast<long double>(pair_visits) / (visits * (visits - 1)) - 1,
      0.0L);
  return (k - s_rare) + s_rare / coverage + singletons / coverage * gamma_squared;
}

}  // namespace

RichnessEstimates EstimateRichness(const FrequencyTable& table) {
  const long double n = table.n;
  const long double k = table.k;
  const long double f1 = static_cast<long double>(ClassCount(table, 1));
  const long double f2 = static_cast<long double>(ClassCount(table, 2));
  const long double a = (n - 1) / n;  // the small-sample correction

  RichnessEstimates estimates;
  estimates.coverage = Stored(Coverage(n, f1, f2));

  // Chao1 = k + T and its variance, as vegan's specpool forms them.
  long double excess;
  long double variance;
  if (f2 > 0) {
    excess = a * f1 * f1 / (2 * f2);
    const long double r = f1 / f2;
    variance = f2 * (a / 2 * r * r + a * a * r * r * r + a * a / 4 * r * r * r * r);
  } else {
    excess = a * f1 * (f1 - 1) / 2;
    const long double chao1 = k + excess;
    variance = a * f1 * (f1 - 1) / 2 + a * a * f1 * (2 * f1 - 1) * (2 * f1 - 1) / 4 -
               a * a * f1 * f1 * f1 * f1 / (4 * chao1);
  }
  estimates.chao1 = Stored(k + excess);
  if (variance >= 0) {
    estimates.chao1_se = Stored(std::sqrt(variance));
    // Chao (1987): T is log-normal; [k + T/C, k + T C] with
    // C = exp(1.96 sqrt(ln(1 + var/T^2))).
    if (excess == 0) {
      estimates.chao1_low = Stored(k);
      estimates.chao1_high = Stored(k);
    } else {
      const long double spread = Exp(1.96L * std::sqrt(Ln(1 + variance / (excess * excess))));
      estimates.chao1_low = Stored(k + excess / spread);
      estimates.chao1_high = Stored(k + excess * spread);
    }
  }

  if (const std::optional<long double> ace = Ace(table, k)) estimates.ace = Stored(*ace);

  estimates.jack1 = Stored(k + f1 * (n - 1) / n);
  estimates.jack1_se = Stored(std::sqrt(f1) * (n - 1) / n);
  estimates.jack2 =
      Stored(table.n == 1 ? k : k + f1 * (2 * n - 3) / n - f2 * (n - 2) * (n - 2) / (n * (n - 1)));
  return estimates;
}

}  // namespace frq
