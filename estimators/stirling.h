// Stirling's series for the logarithm of the gamma function, shared by the
// bounded approximations of the searches and by the census interval:
//   ln Gamma(x) = (x - 1/2) ln x - x + ln(2 pi)/2 + S(x),
//   S(x) = sum over m >= 1 of B_2m / (2m (2m - 1) x^(2m - 1))
//        = 1/(12 x) - 1/(360 x^3) + 1/(1260 x^5) - 1/(1680 x^7) + ...
// (equally ln x! = (x + 1/2) ln x - x + ln(2 pi)/2 + S(x)). For real x > 0
// the error of the series cut after any term lies between 0 and the first
// term left out, with that term's sign.
#pragma once

#include <cmath>

namespace frq {

// ln(2 pi) / 2, to 39 digits (Python's decimal module at 60 digits).
inline constexpr long double HalfLnTwoPi = 0.918938533204672741780329736405617639861L;

// Most terms StirlingSeries takes.
inline constexpr int StirlingTerms = 9;

// B_2m / (2m (2m - 1)) for m = 1 .. 9: Bernoulli numbers 1/6, -1/30, 1/42,
// -1/30, 5/66, -691/2730, 7/6, -3617/510, 43867/798.
inline constexpr long double StirlingCoefficients[StirlingTerms] = {
    1.0L / 12,        -1.0L / 360, 1.0L / 1260,       -1.0L / 1680,      1.0L / 1188,
    -691.0L / 360360, 1.0L / 156,  -3617.0L / 122400, 43867.0L / 244188,
};

// S(x) cut after `terms` terms (1 to StirlingTerms), summed from the
// smallest term up. Inline: the searches' bounded approximations call it
// with a constant number of terms, which the compiler then unrolls.
inline long double StirlingSeries(long double x, int terms) {
  const long double y = 1 / (x * x);
  long double sum = 0;
  for (int m = terms - 1; m >= 0; --m) sum = sum * y + StirlingCoefficients[m];
  return sum / x;
}

// The magnitude of the first term StirlingSeries(x, terms) leaves out (terms
// from 1 to StirlingTerms - 1): a bound on its error for x > 0.
inline long double StirlingSeriesBound(long double x, int terms) {
  // |coefficient| / x^(2 terms + 1)
  const long double r = 1 / x;
  long double power = r;
  for (int m = 0; m < terms; ++m) power *= r * r;
  return std::fabs(StirlingCoefficients[terms]) * power;
}

}  // namespace frq
