// The special functions the model fits need, in extended precision, from
// Boost.Math with an error policy that never throws: a domain or pole error
// gives a NaN, an overflow an infinity (errno is set, never read).
#pragma once

namespace frq {

// ln Gamma(x) for x > 0.
long double LnGamma(long double x);

// psi(x) = d ln Gamma(x) / dx and psi'(x), for x > 0.
long double Digamma(long double x);
long double Trigamma(long double x);

// ln Gamma(n + 1) - ln Gamma(n - k + 1), ln(n! / (n - k)!) for real
// n >= k >= 0, to a few units in the last place of its size even where
// both terms are far larger than their difference (n near 10^12, k small);
// and its derivatives in n, psi(n + 1) - psi(n - k + 1) and
// psi'(n + 1) - psi'(n - k + 1).
long double LnFalling(long double n, long double k);
long double LnFallingSlope(long double n, long double k);
long double LnFallingCurvature(long double n, long double k);

// P(X >= x) for X chi-square with df >= 1 degrees of freedom: the
// regularised upper incomplete gamma function Q(df/2, x/2); 1 for x <= 0.
long double ChiSquareUpperTail(long double x, int df);

}  // namespace frq
