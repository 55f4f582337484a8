// The plots of a file, each one <svg> element, for the HTML report and for
// the standalone figures: its expected number of optima against restarts
// (the sampling curve), each estimate with its interval on the same scale,
// and its sample coverage; and the overview of many files' sampling curves
// in one plot. Every plot is at most 440 pixels wide with text of at least
// 12 pixels, so that a phone 390 pixels wide shows its text at 9 pixels
// or more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "compare/html.h"
#include "compare/report.h"
#include "compare/svg.h"

namespace frq {

// The restarts the x axes of a file's plots reach: twice n, or a tenth
// beyond the end of the effort the verdict suggests when that lies further
// and within 100 n; 10 n when it lies beyond 100 n or has no end, which the
// plots then say.
int64_t PlotEnd(const ComparisonRow& row);

// What the plots of a file share: the x axes' end and ticks, the scale of
// the number of optima (which holds the curve, its band and every estimate
// within four times the curve's top), and where the suggested effort
// ends.
struct PlotLayout {
  int64_t end = 1;
  double x_step = 1;           // of the sampling curve's x axis
  double coverage_x_step = 1;  // of the coverage curve's, which is narrower
  double y_top = 1;
  double y_step = 1;
  // n plus the suggested extra restarts when that lies beyond n: a guide
  // where it lies within the x axis, an arrow that says so where it lies
  // beyond (`effort_beyond`); infinite when the effort has no end.
  std::optional<double> effort;
  bool effort_beyond = false;
};
PlotLayout LayoutOf(const ReportEntry& entry);

// The curve interpolated to n and extrapolated beyond, its 95% band, the
// observed point, the guides of Chao1, of the restarts that see 90% of it
// and of the suggested effort.
Html SamplingPlot(const ReportEntry& entry, SvgStyle style = SvgStyle::Classes);

// Each estimate of the verdict's marks with its interval on the sampling
// curve's scale (an arrow and its value for one off the scale), and the
// optima seen.
Html EstimatesPlot(const ReportEntry& entry, SvgStyle style = SvgStyle::Classes);

// The coverage curve in its 95% band, the 99% goal, the suggested effort
// and the observed coverage.
Html CoveragePlot(const ReportEntry& entry, SvgStyle style = SvgStyle::Classes);

// The overview of several files: the `named` curves each in a colour of its
// own with a marker at n and its name in the legend below, in the order
// given (at most SeriesColours); the `others` in thin grey under them, the
// legend's last line saying how many files there are in all
// (`other_count`, of which `others` may be a sample). Scaled: the optima as
// a share of each file's Chao1 against the restarts per Chao1 optimum, to
// at most 10, with the curve of equal basins, 1 - e^-x; a file without a
// Chao1 above 0 is left out of it.
Html OverviewPlot(std::span<const OverviewCurve* const> named,
                  std::span<const OverviewCurve* const> others, size_t other_count, bool scaled,
                  SvgStyle style = SvgStyle::Classes);

}  // namespace frq
