// The three estimates of one table in the order the estimate report makes
// them (estimators/report_order.h), recorded with the marks each call left,
// with the tool's estimators or the straightforward ones.
#pragma once

#include "estimators/estimate.h"
#include "estimators/random_source.h"
#include "estimators/report_order.h"
#include "input/frequency_table.h"

namespace frq::test {

// The straightforward estimators of reference_estimators.h as one set.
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

TableEstimates RecordInReportOrder(const FrequencyTable& table, RandomState& state,
                                   const Estimators& estimators = ToolEstimators);

}  // namespace frq::test
