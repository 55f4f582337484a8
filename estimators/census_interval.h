// The 95% likelihood-ratio interval of the number of optima M under the
// census model (every restart lands on one of M equally likely optima), for
// k distinct optima seen in n restarts:
//   ln L(M) = ln(M!/(M-k)!) - n ln M   for integers M >= k.
// ln L rises up to its integer maximiser M* and falls after it (x d/dx of
// its continuous form, sum of x/(x-j) over j < k, minus n, falls
// strictly), so each end of the interval is found by bisection.
#pragma once

#include <cstdint>
#include <optional>

namespace frq {

// Half the 95% quantile of chi-square with one degree of freedom, to the
// digits the interval is defined with.
inline constexpr long double IntervalDrop = 1.920729L;

struct CensusInterval {
  int64_t best = 0;  // M*, the integer maximiser of ln L
  int64_t low = 0;   // the smallest M >= k with ln L(M) >= ln L(M*) - IntervalDrop
  int64_t high = 0;  // the largest such M
};

// The interval for 1 <= k < n <= MaxRestarts. None otherwise: for k >= n the likelihood
// rises for ever and has no maximiser. Costs a few dozen evaluations of a
// closed form; only a likelihood within its error bound of the threshold is
// decided by the sum of k terms. The ends can lie far above 2^31 when k is
// close to n (about 7.9e9 for k = 29999, n = 30000).
std::optional<CensusInterval> CensusLikelihoodInterval(int32_t k, int32_t n);

// ln L(M + 1) - ln L(M) for M >= k >= 1: positive below M*, negative from
// M* on (it is never 0 for n >= 2).
long double CensusLikelihoodStep(int32_t k, int32_t n, int64_t M);

// ln L(M) - ln L(best) for M, best >= k >= 1, with a bound on its error.
struct LogLikelihoodDrop {
  long double value = 0;
  long double bound = 0;
};

// Stirling's series for the factorials, in a form that keeps the error near
// k units in the last place whatever the size of M: constant cost.
LogLikelihoodDrop CensusDropClosedForm(int32_t k, int32_t n, int64_t M, int64_t best);

// The sum of ln(1 + j (M - best) / ((best - j) M)) over 0 < j < k, plus
// (k - n) ln(M / best): terms of one sign, each to a few units in its last
// place, summed with compensation; k logarithms.
LogLikelihoodDrop CensusDropSum(int32_t k, int32_t n, int64_t M, int64_t best);

}  // namespace frq
