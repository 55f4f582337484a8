// A goodness-of-fit test of the census model: every restart lands on one of
// M equally likely optima (equal basins).
//
// Under that model k is sufficient for M, so the visit counts given n and k
// do not depend on M: the k optima seen split the n restarts as a uniformly
// random set partition into k blocks does, that is, as k independent
// zero-truncated Poisson(lambda) counts conditioned on adding up to n, for
// any lambda. Uneven basins spread the counts more for the same n and k, so
// the statistic is their dispersion
//   T = sum over c of c (c - 1) f[c]
// (the number of ordered pairs of restarts that reached the same optimum),
// and the p-value is P(T >= T observed | n, k), one-sided:
//  - exact, summing over every block-size pattern, where n - k <= 30
//    (at most 5604 patterns), and for k = 2 (a binomial tail);
//  - otherwise from the conditional mean, variance and third cumulant of T
//    to within O(1/k) of the exact ones, read off the double saddlepoint
//    approximation of the conditional moment generating function
//    (Barndorff-Nielsen and Cox 1979; Skovgaard 1987), with lambda chosen
//    so that k lambda / (1 - e^-lambda) = n, and the shifted gamma
//    distribution of those three cumulants (Pearson type III), continuity
//    corrected for T's lattice of even numbers. The cost does not depend
//    on n or k.
// Its size and power by simulation: benchmarks/equal_basins_check.cc.
#pragma once

#include <optional>

#include "input/frequency_classes.h"

namespace frq {

// Excess n - k up to which the p-value is summed exactly.
inline constexpr int32_t EqualBasinsExactExcess = 30;

// The p-value for a record whose counts add up (sum of c f[c] = n, sum of
// f[c] = k); none for one whose counts contradict n or k. 1 where T can
// take one value only (k = 1 or k = n).
std::optional<double> EqualBasinsPValue(const FrequencyClasses& record);

// The parts of the approximation, exposed for tests: the conditional mean,
// variance and third cumulant of T given n and k, for 1 < k < n.
struct DispersionCumulants {
  long double mean = 0;
  long double variance = 0;
  long double third = 0;
};
DispersionCumulants ConditionalDispersionCumulants(int32_t n, int32_t k);

// P(X >= x) for X of the given cumulants under the shifted gamma (the
// normal where the third cumulant is negligible).
long double PearsonThreeUpperTail(const DispersionCumulants& cumulants, long double x);

// The exact P(T >= t | n, k) for n - k <= EqualBasinsExactExcess.
long double ExactDispersionTail(int32_t n, int32_t k, int64_t t);

// The test's power: the chance that it rejects equal basins at the 5% level
// when the landing chances of the optima are spread as a uniform draw from
// the simplex (basin sizes exponentially distributed: squared coefficient
// of variation 1, as geometric-like landscapes have). Under that
// alternative, whatever M, the k counts given n are a uniformly random
// composition of n into k parts (the visit counts are Dirichlet-multinomial
// with every parameter 1, uniform over the ways to split n, and so on the
// parts that are not 0), so, like the test itself, the power depends on n
// and k alone:
//   T = S + 2 (n - k),  S = sum over optima of (c - 1)(c - 2),
// whose mean and variance follow from the factorial moments of that
// Dirichlet-multinomial, E[(Y)_r] = (N)_r r! / (k)^(r) with N = n - k and
// (k)^(r) the rising factorial, and E[(Y_i)_2 (Y_j)_2] = 4 (N)_4 / (k)^(4).
// The power is P(T >= t*) with t* the least value the test rejects, T taken
// as normal with that mean and variance. 0 where the test cannot reject
// (k = 1 or k = n); for 1 <= k <= n.
double EqualBasinsPower(int32_t n, int32_t k);

// t*: the least even T at which the test rejects at the 5% level, for
// 1 < k < n.
int64_t EqualBasinsRejectionThreshold(int32_t n, int32_t k);

// The mean and variance of T under that alternative (third cumulant 0:
// not formed), for 1 <= k <= n.
DispersionCumulants UniformCompositionDispersion(int32_t n, int32_t k);

// The power a test needs before its not rejecting equal basins says
// anything: 0.8, the customary floor.
inline constexpr double EqualBasinsPowerFloor = 0.8;

}  // namespace frq
