// Straightforward evaluation of the estimators, operation by operation as
// they are defined: one logarithm per term on every evaluation of every
// objective, every comparison made on the values themselves, every draw
// formed from the generator, the optimum of each draw found by a binary
// search of the running visit totals. It shares only the minimiser and
// Ln, Exp and Round with the tool. The tool's faster paths are checked
// against it bit for bit and timed beside it.
#pragma once

#include <cstdint>

#include "estimators/estimate.h"
#include "estimators/ext_math.h"
#include "estimators/random_source.h"
#include "input/frequency_table.h"

namespace frq::test::reference {

// 0 + Ln(argument(1)) + Ln(argument(2)) + ... + Ln(argument(count)), each
// addition rounded in turn: a sum of logarithms as the rules add it, one
// logarithm per term.
template <typename Argument>
long double PlainLogSum(int64_t count, Argument argument) {
  long double s = 0;
  for (int64_t i = 1; i <= count; ++i) s = s + Ln(static_cast<long double>(argument(i)));
  return s;
}

long double SchnabelObjective(int32_t K, int32_t N, long double x);
long double SchnabelSearch(int32_t K, int32_t N, long double tol, long double lo);
Estimate SchnabelEstimate(int32_t K, int32_t N, EstimateFlags& flags);
long double FirstRepeatObjective(int32_t a, long double x);
long double FirstRepeatSearch(int32_t a);
Estimate FirstRepeatEstimate(int32_t a, EstimateFlags& flags);
Estimate PluginEstimate(const FrequencyTable& table, EstimateFlags& flags);
double LcgNext(RandomState& state);
int32_t DrawIndex(RandomState& state, int32_t m);
double BootstrapEstimate(const FrequencyTable& table, Estimate M, int32_t B, EstimateFlags& flags,
                         RandomState& state);

}  // namespace frq::test::reference
