#include "driver/estimate_report.h"

#include "estimators/ext_math.h"
#include "input/wrapping.h"

namespace frq {

namespace {

// An estimate that overflowed: its line, one more overflow, and -1.
[[nodiscard]] std::optional<Failure> ReportOverflow(RunCounters& counters, Console& console,
                                                    Estimate& value) {
  value = -1;
  counters.overflows = WrapAdd(counters.overflows, 1);
  return console.Line("OVERFLOW !!!");
}

// The console lines of each step of the report order.
class ReportSteps {
 public:
  ReportSteps(RunCounters& counters, Console& console, FileEstimates& estimates)
      : counters_(counters), console_(console), estimates_(estimates) {}

  [[nodiscard]] std::optional<Failure> Census(Estimate S, const EstimateFlags& flags) {
    estimates_.S = S;
    if (flags.overflow) {
      if (auto failure = ReportOverflow(counters_, console_, estimates_.S)) return failure;
    }
    return console_.Line("Schnabel census max. likelihood:", estimates_.S);
  }

  // Out before the long step starts, so the user sees which step runs.
  [[nodiscard]] std::optional<Failure> BeforeBootstrap() {
    return console_.Text("Bootstrapping...");
  }

  [[nodiscard]] std::optional<Failure> Bootstrap(double result, const EstimateFlags& flags) {
    return ReportBootstrap(flags, result, counters_, console_, estimates_.B);
  }

  [[nodiscard]] std::optional<Failure> Plugin(Estimate P, const EstimateFlags& flags) {
    estimates_.P = P;
    if (flags.overflow) {
      if (auto failure = ReportOverflow(counters_, console_, estimates_.P)) return failure;
    }
    return console_.Line("Plug-in heuristic max. likelihood:", estimates_.P);
  }

 private:
  RunCounters& counters_;
  Console& console_;
  FileEstimates& estimates_;
};

}  // namespace

std::optional<Failure> ReportBootstrap(const EstimateFlags& flags, double result,
                                       RunCounters& counters, Console& console, Estimate& B) {
  if (flags.overflow) {
    if (auto failure = ReportOverflow(counters, console, B)) return failure;
  } else if (flags.inconsistent) {
    if (auto failure = console.Line("ERROR in Bootstrap!!!")) return failure;
    if (auto failure = console.Line("Press Enter to proceed")) return failure;
    if (auto failure = console.WaitForEnter()) return failure;
    counters.errors = WrapAdd(counters.errors, 1);
    B = -2;
  } else {
    B = Round(static_cast<long double>(result));
  }
  return console.Line(" Bootstrap estimate: ", B);
}

std::optional<Failure> ReportEstimates(const FrequencyTable& table, RandomState& state,
                                       RunCounters& counters, Console& console,
                                       FileEstimates& estimates, const Estimators& estimators) {
  ReportSteps steps(counters, console, estimates);
  return EstimateInReportOrder(table, state, steps, estimators);
}

}  // namespace frq
