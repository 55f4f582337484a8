// The three estimates of one table, computed the way the estimate report
// computes them: the census for (k, n); unless it overflowed, the bootstrap
// from the caller's random state; then the plug-in; both marks cleared
// before each call. Shared by the tests, the benchmark and the fuzzer, so
// that the calling order is written down once outside the tool.
#pragma once

#include <cstdint>

#include "estimators/estimate.h"
#include "estimators/random_source.h"
#include "input/frequency_table.h"

namespace frq::test {

// One set of the three estimators: the tool's, or the straightforward
// reference.
struct Estimators {
  Estimate (*census)(int32_t K, int32_t N, EstimateFlags& flags);
  double (*bootstrap)(const FrequencyTable& table, Estimate M, int32_t B, EstimateFlags& flags,
                      RandomState& state);
  Estimate (*plugin)(const FrequencyTable& table, EstimateFlags& flags);
};

extern const Estimators ToolEstimators;
extern const Estimators ReferenceEstimators;

// What the three calls returned and the marks each left; `bootstrap` is
// meaningful only when `bootstrapped` and no bootstrap mark is set.
struct TableEstimates {
  Estimate S = -1;
  EstimateFlags census;
  bool bootstrapped = false;
  double bootstrap = 0.0;
  EstimateFlags bootstrap_flags;
  Estimate P = -1;
  EstimateFlags plugin;
};

TableEstimates EstimateInReportOrder(const FrequencyTable& table, RandomState& state,
                                     const Estimators& estimators = ToolEstimators);

}  // namespace frq::test
