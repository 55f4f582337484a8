#include "estimators/stirling.h"

#include <cmath>

namespace frq {

namespace {

// B_2m / (2m (2m - 1)) for m = 1 .. 9: Bernoulli numbers 1/6, -1/30, 1/42,
// -1/30, 5/66, -691/2730, 7/6, -3617/510, 43867/798.
constexpr long double Coefficients[StirlingTerms] = {
    1.0L / 12,        -1.0L / 360, 1.0L / 1260,       -1.0L / 1680,      1.0L / 1188,
    -691.0L / 360360, 1.0L / 156,  -3617.0L / 122400, 43867.0L / 244188,
};

}  // namespace

long double StirlingSeries(long double x, int terms) {
  const long double y = 1 / (x * x);
  long double sum = 0;
  for (int m = terms - 1; m >= 0; --m) sum = sum * y + Coefficients[m];
  return sum / x;
}

long double StirlingSeriesBound(long double x, int terms) {
  // |coefficient| / x^(2 terms + 1)
  const long double r = 1 / x;
  long double power = r;
  for (int m = 0; m < terms; ++m) power *= r * r;
  return std::fabs(Coefficients[terms]) * power;
}

}  // namespace frq
