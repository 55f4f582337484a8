// The HTML report of frq-compare --report: one page that needs nothing
// beyond itself (no network, no file, no font or script from elsewhere),
// answering at its top whether each file has enough restarts, then the
// table of estimates, then each file's sampling curve and coverage curve
// drawn as SVG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/comparison.h"
#include "estimators/sampling_curve.h"

namespace frq {

struct ReportEntry {
  std::string file;  // as in the CSV
  ComparisonRow row;
  std::vector<CurvePoint> curve;  // at least the point at n
};

enum class VerdictKind {
  Enough,   // coverage 0.99 and 0.9 Chao1 reached
  More,     // extra restarts needed for one of them
  Unknown,  // the coverage cannot be extrapolated (no optimum found twice)
};

VerdictKind VerdictOf(const ComparisonRow& row);

// An estimate of the number of optima as the plots mark it at their right.
struct EstimateMark {
  std::string_view name;  // "census", "plug-in", "Chao1", "ACE", "jack1", "jack2"
  std::optional<double> value;
  std::optional<double> low;  // its 95% interval, when it has one
  std::optional<double> high;
};

// The marks of a row, in the order drawn.
std::vector<EstimateMark> EstimateMarks(const ComparisonRow& row);

// The plot of the expected number of optima against restarts, with its
// interval band and the estimates at the right edge; and the plot of the
// sample coverage. Each one <svg> element.
std::string OptimaPlot(const ReportEntry& entry);
std::string CoveragePlot(const ReportEntry& entry);

// The whole page.
std::string ReportHtml(const std::vector<ReportEntry>& entries);

}  // namespace frq
