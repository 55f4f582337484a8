#include "estimators/chao1.h"

#include <cmath>

#include "estimators/ext_math.h"

namespace frq {

long double Chao1Excess(long double n, long double f1, long double f2) {
  const long double a = (n - 1) / n;
  return f2 > 0 ? a * f1 * f1 / (2 * f2) : a * f1 * (f1 - 1) / 2;
}

Chao1ExcessSlopes Chao1ExcessSlopesAt(long double n, long double f1, long double f2) {
  const long double a = (n - 1) / n;
  if (f2 > 0) return {a * f1 / f2, -a * f1 * f1 / (2 * f2 * f2)};
  return {a * (2 * f1 - 1) / 2, 0};
}

long double Chao1Variance(long double n, long double k, long double f1, long double f2) {
  const long double a = (n - 1) / n;
  if (f2 > 0) {
    const long double r = f1 / f2;
    return f2 * (a / 2 * r * r + a * a * r * r * r + a * a / 4 * r * r * r * r);
  }
  const long double chao1 = k + Chao1Excess(n, f1, f2);
  return a * f1 * (f1 - 1) / 2 + a * a * f1 * (2 * f1 - 1) * (2 * f1 - 1) / 4 -
         a * a * f1 * f1 * f1 * f1 / (4 * chao1);
}

Chao1Interval Chao1LogNormalInterval(long double k, long double excess, long double variance,
                                     long double z) {
  if (excess == 0) return {k, k};
  const long double spread = Exp(z * std::sqrt(Ln(1 + variance / (excess * excess))));
  return {k + excess / spread, k + excess * spread};
}

std::optional<long double> SampleCoverage(long double n, long double f1, long double f2) {
  if (n == 1) return std::nullopt;
  if (f1 == 0) return 1;
  return 1 - (f1 / n) * ((n - 1) * f1 / ((n - 1) * f1 + 2 * f2));
}

}  // namespace frq
