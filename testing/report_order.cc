#include "testing/report_order.h"

#include "estimators/bootstrap.h"
#include "estimators/plugin.h"
#include "estimators/schnabel.h"
#include "testing/reference_estimators.h"

namespace frq::test {

const Estimators ToolEstimators = {SchnabelEstimate, BootstrapEstimate, PluginEstimate};
const Estimators ReferenceEstimators = {reference::SchnabelEstimate, reference::BootstrapEstimate,
                                        reference::PluginEstimate};

TableEstimates EstimateInReportOrder(const FrequencyTable& table, RandomState& state,
                                     const Estimators& estimators) {
  TableEstimates e;
  e.S = estimators.census(table.k, table.n, e.census);
  if (!e.census.overflow) {
    e.bootstrapped = true;
    e.bootstrap = estimators.bootstrap(table, e.S, BootstrapReplicates, e.bootstrap_flags, state);
  }
  e.P = estimators.plugin(table, e.plugin);
  return e;
}

}  // namespace frq::test
