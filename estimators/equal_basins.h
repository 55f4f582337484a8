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

}  // namespace frq
