// The estimates of one valid file in the order frq-estimate reports them:
// the census for (k, n); unless it overflowed, the bootstrap from the run's
// random state; then the plug-in; both marks cleared before each call.
// Written once, here: the estimate report prints through it, and the tests,
// the benchmark and the fuzzer run the same order, with the tool's
// estimators or with the straightforward ones.
#pragma once

#include <cstdint>

#include "estimators/bootstrap.h"
#include "estimators/estimate.h"
#include "estimators/plugin.h"
#include "estimators/random_source.h"
#include "estimators/schnabel.h"
#include "input/frequency_table.h"

namespace frq {

// One set of the three estimators.
struct Estimators {
  Estimate (*census)(int32_t K, int32_t N, EstimateFlags& flags);
  double (*bootstrap)(const FrequencyTable& table, Estimate M, int32_t B, EstimateFlags& flags,
                      RandomState& state);
  Estimate (*plugin)(const FrequencyTable& table, EstimateFlags& flags);
};

inline constexpr Estimators ToolEstimators = {SchnabelEstimate, BootstrapEstimate, PluginEstimate};

// Calls `steps` after each estimator with its result and marks, and
// `steps.BeforeBootstrap()` before the long step. Each call returns a stop
// (anything true, such as a failure of the console) or nothing; the first
// stop ends the sequence and is returned.
//   steps.Census(Estimate S, const EstimateFlags&)
//   steps.BeforeBootstrap()
//   steps.Bootstrap(double result, const EstimateFlags&)
//   steps.Plugin(Estimate P, const EstimateFlags&)
template <typename Steps>
auto EstimateInReportOrder(const FrequencyTable& table, RandomState& state, Steps& steps,
                           const Estimators& estimators = ToolEstimators)
    -> decltype(steps.Plugin(Estimate{}, EstimateFlags{})) {
  EstimateFlags census_flags;
  const Estimate S = estimators.census(table.k, table.n, census_flags);
  if (auto stop = steps.Census(S, census_flags)) return stop;
  if (!census_flags.overflow) {
    if (auto stop = steps.BeforeBootstrap()) return stop;
    EstimateFlags bootstrap_flags;
    const double B = estimators.bootstrap(table, S, BootstrapReplicates, bootstrap_flags, state);
    if (auto stop = steps.Bootstrap(B, bootstrap_flags)) return stop;
  }
  EstimateFlags plugin_flags;
  const Estimate P = estimators.plugin(table, plugin_flags);
  return steps.Plugin(P, plugin_flags);
}

}  // namespace frq
