#include "testing/report_order.h"

#include "testing/reference_estimators.h"

namespace frq::test {

const Estimators ReferenceEstimators = {reference::SchnabelEstimate, reference::BootstrapEstimate,
                                        reference::PluginEstimate};

namespace {

// Keeps every result and mark; never stops the sequence.
struct Recorder {
  TableEstimates& e;
  bool Census(Estimate S, const EstimateFlags& flags) {
    e.S = S;
    e.census = flags;
    return false;
  }
  bool BeforeBootstrap() {
    e.bootstrapped = true;
    return false;
  }
  bool Bootstrap(double result, const EstimateFlags& flags) {
    e.bootstrap = result;
    e.bootstrap_flags = flags;
    return false;
  }
  bool Plugin(Estimate P, const EstimateFlags& flags) {
    e.P = P;
    e.plugin = flags;
    return false;
  }
};

}  // namespace

TableEstimates RecordInReportOrder(const FrequencyTable& table, RandomState& state,
                                   const Estimators& estimators) {
  TableEstimates e;
  Recorder recorder{e};
  (void)EstimateInReportOrder(table, state, recorder, estimators);
  return e;
}

}  // namespace frq::test
