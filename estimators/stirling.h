// Stirling's series for the logarithm of the gamma function, shared by the
// bounded approximations of the searches and by the census interval:
//   ln Gamma(x) = (x - 1/2) ln x - x + ln(2 pi)/2 + S(x),
//   S(x) = sum over m >= 1 of B_2m / (2m (2m - 1) x^(2m - 1))
//        = 1/(12 x) - 1/(360 x^3) + 1/(1260 x^5) - 1/(1680 x^7) + ...
// (equally ln x! = (x + 1/2) ln x - x + ln(2 pi)/2 + S(x)). For real x > 0
// the error of the series cut after any term lies between 0 and the first
// term left out, with that term's sign.
#pragma once

namespace frq {

// ln(2 pi) / 2, to 39 digits (Python's decimal module at 60 digits).
inline constexpr long double HalfLnTwoPi = 0.918938533204672741780329736405617639861L;

// Most terms StirlingSeries takes.
inline constexpr int StirlingTerms = 9;

// S(x) cut after `terms` terms (1 to StirlingTerms), summed from the
// smallest term up.
long double StirlingSeries(long double x, int terms);

// The magnitude of the first term StirlingSeries(x, terms) leaves out (terms
// from 1 to StirlingTerms - 1): a bound on its error for x > 0.
long double StirlingSeriesBound(long double x, int terms);

}  // namespace frq
