// The three estimates of one valid file, in the order census, bootstrap,
// plug-in: computed, printed, and counted when they overflow or fail.
#pragma once

#include <optional>

#include "driver/console.h"
#include "driver/result_table.h"
#include "estimators/estimate.h"
#include "estimators/random_source.h"
#include "estimators/report_order.h"
#include "input/frequency_table.h"
#include "system/failure.h"

namespace frq {

struct RunCounters {
  int32_t overflows = 0;
  int32_t errors = 0;
};

// Computes the estimates of `table` with `estimators`, drawing the bootstrap
// from `state`, prints their lines and adds overflows and errors to
// `counters`. Fails only when a console write or the pause after an
// inconsistency fails.
[[nodiscard]] std::optional<Failure> ReportEstimates(const FrequencyTable& table,
                                                     RandomState& state, RunCounters& counters,
                                                     Console& console, FileEstimates& estimates,
                                                     const Estimators& estimators = ToolEstimators);

// How the report turns a bootstrap outcome into its console lines, its
// counters and B. Exposed for tests: an overflow inside the bootstrap is
// reachable from no file.
[[nodiscard]] std::optional<Failure> ReportBootstrap(const EstimateFlags& flags, double result,
                                                     RunCounters& counters, Console& console,
                                                     Estimate& B);

}  // namespace frq
