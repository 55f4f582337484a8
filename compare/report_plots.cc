#include "compare/report_plots.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "compare/report_text.h"
#include "system/printable_name.h"

namespace frq {

namespace {

// The plots of a file share their height and the band of their plot area;
// the two rows of the legend lie above it. (compare/report.js draws the
// same plots for a file opened on demand, from these numbers.)
constexpr double PlotHeight = 320;
constexpr double PlotTop = 46;
constexpr double PlotBottom = 262;
constexpr double KeyRow1 = 14;
constexpr double KeyRow2 = 32;

// The estimates above this many times the top of the curve and its band
// are arrows off the scale.
constexpr double OnScale = 4;

// Where a plot's area lies.
struct Area {
  double left;
  double right;
  double top;
  double bottom;
};

// Grid, axes, ticks and the x-axis title of a plot.
void DrawFrame(Svg& svg, const Scale& x, double x_step, const Scale& y, double y_step,
               const Area& area, bool percent) {
  for (const double value : TickValues(y.from_high, y_step)) {
    svg.Line(area.left, y(value), area.right, y(value), "grid");
    svg.Text(area.left - 6, y(value) + 4,
             percent ? FixedText(value * 100, 0) + "%" : TickLabel(value, y_step, y.from_high),
             "tick", TextAnchor::End);
  }
  for (const double value : TickValues(x.from_high, x_step)) {
    svg.Line(x(value), area.top, x(value), area.bottom, "grid");
    svg.Text(x(value), area.bottom + 18, TickLabel(value, x_step, x.from_high), "tick",
             TextAnchor::Middle);
  }
  svg.Line(area.left, area.bottom, area.right, area.bottom, "axis");
  svg.Line(area.left, area.top, area.left, area.bottom, "axis");
}

// The title of the y axis, turned, at the left edge.
void YTitle(Svg& svg, const Area& area, HtmlView title) {
  svg.Text(14, (area.top + area.bottom) / 2, title, "title", TextAnchor::Middle, -90);
}

void XTitle(Svg& svg, const Area& area, HtmlView title) {
  svg.Text((area.left + area.right) / 2, area.bottom + 38, title, "title", TextAnchor::Middle);
}

double CoverageValue(long double coverage) {
  // Counts that overshoot n can put the coverage below 0: the plot holds it.
  return std::clamp(static_cast<double>(coverage), 0.0, 1.0);
}

// The points of the curve up to n (interpolated) or from n (extrapolated).
std::vector<PlotPoint> CurveLine(const ReportEntry& entry, const Scale& x, const Scale& y,
                                 bool extrapolated, bool coverage) {
  std::vector<PlotPoint> line;
  if (!extrapolated) line.push_back({x(0), y(0)});  // no restart, no optimum
  for (const CurvePoint& point : entry.curve) {
    const bool wanted = extrapolated ? point.m >= entry.row.n : point.m <= entry.row.n;
    if (!wanted) continue;
    const double value =
        coverage ? CoverageValue(point.coverage) : static_cast<double>(point.optima);
    line.push_back({x(static_cast<double>(point.m)), y(value)});
  }
  return line;
}

// The band of the curve: from (0, 0) along its low ends and back along its
// high ends.
std::vector<PlotPoint> Band(const ReportEntry& entry, const Scale& x, const Scale& y,
                            bool coverage) {
  std::vector<PlotPoint> band = {{x(0), y(0)}};
  for (const CurvePoint& point : entry.curve) {
    const double low =
        coverage ? CoverageValue(point.coverage_low) : static_cast<double>(point.optima_low);
    band.push_back({x(static_cast<double>(point.m)), y(low)});
  }
  for (auto point = entry.curve.rbegin(); point != entry.curve.rend(); ++point) {
    const double high =
        coverage ? CoverageValue(point->coverage_high) : static_cast<double>(point->optima_high);
    band.push_back({x(static_cast<double>(point->m)), y(high)});
  }
  return band;
}

// A vertical guide at `at` with its label at height `label_y`, to its
// right, or to its left near the plot's right edge.
void VerticalGuide(Svg& svg, double at, const Area& area, HtmlView css_class, HtmlView label,
                   double label_y, double label_width) {
  svg.Line(at, area.top, at, area.bottom, css_class);
  if (at < area.right - label_width) {
    svg.Text(at + 3, label_y, label, "note");
  } else {
    svg.Text(at - 3, label_y, label, "note", TextAnchor::End);
  }
}

// The suggested effort: a guide where it ends within the x axis, an arrow
// at the axis's end where it lies beyond.
void DrawEffort(Svg& svg, const PlotLayout& layout, const Scale& x, const Area& area) {
  if (!layout.effort) return;
  const double row = area.top + 26;
  if (!layout.effort_beyond) {
    VerticalGuide(svg, x(*layout.effort), area, "goal", "suggested effort", row, 100);
    return;
  }
  svg.BeginGroup(std::isinf(*layout.effort)
                     ? Html("the suggested effort has no end")
                     : "the suggested effort ends at " + CountText(*layout.effort) + " restarts");
  svg.Line(area.right - 36, row - 4, area.right - 6, row - 4, "goal");
  svg.Polygon({{area.right, row - 4}, {area.right - 8, row - 8}, {area.right - 8, row}}, "mark");
  svg.Text(area.right - 40, row,
           std::isinf(*layout.effort) ? HtmlView("suggested effort: no end")
                                      : HtmlView("suggested effort lies beyond"),
           "note", TextAnchor::End);
  svg.EndGroup();
}

// A marker of one of nine shapes, told apart in grey as in colour.
void DrawMarker(Svg& svg, size_t shape, double cx, double cy, HtmlView fill = "mark",
                HtmlView open = "mark open") {
  constexpr double R = 4.5;
  switch (shape % 9) {
    case 0:  // square
      svg.Rect(cx - R * 0.85, cy - R * 0.85, R * 1.7, R * 1.7, fill);
      break;
    case 1:  // triangle up
      svg.Polygon({{cx, cy - R * 1.1}, {cx + R, cy + R * 0.75}, {cx - R, cy + R * 0.75}}, fill);
      break;
    case 2:  // circle
      svg.Circle(cx, cy, R, fill);
      break;
    case 3:  // diamond
      svg.Polygon({{cx, cy - R * 1.2}, {cx + R, cy}, {cx, cy + R * 1.2}, {cx - R, cy}}, fill);
      break;
    case 4:  // triangle down
      svg.Polygon({{cx, cy + R * 1.1}, {cx + R, cy - R * 0.75}, {cx - R, cy - R * 0.75}}, fill);
      break;
    case 5:  // open circle
      svg.Circle(cx, cy, R - 0.5, open);
      break;
    case 6:  // open square
      svg.Rect(cx - R * 0.8, cy - R * 0.8, R * 1.6, R * 1.6, open);
      break;
    case 7:  // open triangle up
      svg.Polygon({{cx, cy - R * 1.1}, {cx + R, cy + R * 0.75}, {cx - R, cy + R * 0.75}}, open);
      break;
    default:  // open diamond
      svg.Polygon({{cx, cy - R * 1.2}, {cx + R, cy}, {cx, cy + R * 1.2}, {cx - R, cy}}, open);
      break;
  }
}

// The two rows of the legend of a curve: the interpolated and extrapolated
// lines; the band and the observed point.
void CurveLegend(Svg& svg, double left, HtmlView observed) {
  svg.Line(left, KeyRow1, left + 24, KeyRow1, "curve");
  svg.Text(left + 30, KeyRow1 + 4, "interpolated", "key");
  svg.Line(left + 150, KeyRow1, left + 174, KeyRow1, "curve extrapolated");
  svg.Text(left + 180, KeyRow1 + 4, "extrapolated", "key");
  svg.Rect(left, KeyRow2 - 5, 24, 10, "band");
  svg.Text(left + 30, KeyRow2 + 4, "95% interval", "key");
  svg.Circle(left + 162, KeyRow2, 5, "observed");
  svg.Text(left + 172, KeyRow2 + 4, observed, "key");
}

// The y axis of the number of optima: the curve's top, raised to every
// estimate and interval end within OnScale times it, a little above.
void OptimaScale(const ReportEntry& entry, double& top, double& step) {
  double curve_top = 1;
  for (const CurvePoint& point : entry.curve) {
    curve_top = std::max(curve_top, static_cast<double>(point.optima_high));
  }
  double highest = curve_top;
  for (const EstimateMark& mark : entry.row.verdict.marks) {
    for (const std::optional<double>& value : {mark.value, mark.high}) {
      if (value && std::isfinite(*value) && *value <= OnScale * curve_top) {
        highest = std::max(highest, *value);
      }
    }
  }
  step = TickStep(highest * 1.02, 6);
  top = std::ceil(highest * 1.02 / step) * step;
}

// The printable form of `name` cut to its last `most` bytes at a character's
// start, after an ellipsis: the end of a path tells files apart.
Html ShortName(const std::string& name, size_t most) {
  std::string shown = PrintableName(name);
  if (shown.size() <= most) return EscapeHtml(shown);
  size_t from = shown.size() - most;
  while (from < shown.size() && (static_cast<unsigned char>(shown[from]) & 0xC0) == 0x80) ++from;
  return "&#8230;" + EscapeHtml(std::string_view(shown).substr(from));
}

}  // namespace

int64_t PlotEnd(const ComparisonRow& row) {
  const int64_t n = row.n;
  const std::optional<double> effort = row.verdict.effort_end;
  if (!effort || *effort <= 2.0 * static_cast<double>(n)) return 2 * n;
  // A tenth beyond the effort, so that its guide stands clear of the edge.
  if (*effort <= 100.0 * static_cast<double>(n)) {
    return static_cast<int64_t>(std::ceil(*effort * 1.1));
  }
  return 10 * n;  // beyond, or without an end
}

PlotLayout LayoutOf(const ReportEntry& entry) {
  PlotLayout layout;
  layout.end = std::max<int64_t>(entry.curve.back().m, 1);
  const auto end = static_cast<double>(layout.end);
  layout.x_step = TickStep(end, 6);
  layout.coverage_x_step = TickStep(end, 4);
  OptimaScale(entry, layout.y_top, layout.y_step);
  const std::optional<double> effort = entry.row.verdict.effort_end;
  if (effort && *effort > entry.row.n) {
    layout.effort = *effort;
    layout.effort_beyond = !(*effort <= end);
  }
  return layout;
}

Html SamplingPlot(const ReportEntry& entry, SvgStyle style) {
  constexpr double Width = 440;
  constexpr Area area{58, 426, PlotTop, PlotBottom};
  const ComparisonRow& row = entry.row;
  const PlotLayout layout = LayoutOf(entry);
  const double end = static_cast<double>(layout.end);
  const Scale x{0, end, area.left, area.right};
  const Scale y{0, layout.y_top, area.bottom, area.top};

  Svg svg(Width, PlotHeight, "Distinct optima against restarts", style);
  DrawFrame(svg, x, layout.x_step, y, layout.y_step, area, false);
  XTitle(svg, area, "restarts");
  YTitle(svg, area, "distinct optima");
  CurveLegend(svg, area.left, "observed (n, k)");

  // The band, then the curve over it.
  svg.Polygon(Band(entry, x, y, false), "band");
  if (row.richness.chao1 && *row.richness.chao1 <= layout.y_top) {
    const double level = y(*row.richness.chao1);
    svg.Line(area.left, level, area.right, level, "guide");
    svg.Text(area.left + 4, level - 4, "Chao1", "note");
  }
  svg.Polyline(CurveLine(entry, x, y, false, false), "curve");
  svg.Polyline(CurveLine(entry, x, y, true, false), "curve extrapolated");
  if (row.more_restarts_g90 && *row.more_restarts_g90 > 0 &&
      row.n + static_cast<double>(*row.more_restarts_g90) <= end) {
    VerticalGuide(svg, x(row.n + static_cast<double>(*row.more_restarts_g90)), area, "guide",
                  "90% of Chao1", area.top + 12, 90);
  }
  DrawEffort(svg, layout, x, area);
  svg.BeginGroup("observed: " + DigitsHtml(std::to_string(row.k)) + " optima in " +
                 DigitsHtml(std::to_string(row.n)) + " restarts");
  svg.Circle(x(row.n), y(row.k), 5, "observed");
  svg.EndGroup();
  return svg.Finish();
}

Html EstimatesPlot(const ReportEntry& entry, SvgStyle style) {
  constexpr double Width = 250;
  constexpr Area area{58, 242, PlotTop, PlotBottom};
  const ComparisonRow& row = entry.row;
  const auto& marks = row.verdict.marks;
  const PlotLayout layout = LayoutOf(entry);
  const Scale y{0, layout.y_top, area.bottom, area.top};

  Svg svg(Width, PlotHeight,
          "Each estimate of the number of optima, with its 95% interval where the accuracy "
          "study found it to hold, else plus or minus one standard error (dashed)",
          style);
  svg.Rect(area.left, area.top, area.right - area.left, area.bottom - area.top, "strip");
  for (const double value : TickValues(layout.y_top, layout.y_step)) {
    svg.Line(area.left, y(value), area.right, y(value), "grid");
    svg.Text(area.left - 6, y(value) + 4, TickLabel(value, layout.y_step, layout.y_top), "tick",
             TextAnchor::End);
  }
  svg.Line(area.left, area.bottom, area.right, area.bottom, "axis");
  svg.Line(area.left, area.top, area.left, area.bottom, "axis");
  YTitle(svg, area, "distinct optima");
  // The legend: a mark in its interval; the optima seen.
  svg.Line(area.left + 6, KeyRow1 - 6, area.left + 6, KeyRow1 + 6, "whisker");
  DrawMarker(svg, 0, area.left + 6, KeyRow1);
  svg.Text(area.left + 16, KeyRow1 + 4, "95% interval; dashed \u00B11 se", "key");
  svg.Line(area.left, KeyRow2, area.left + 24, KeyRow2, "guide");
  svg.Text(area.left + 30, KeyRow2 + 4, "optima seen (k)", "key");
  if (row.k <= layout.y_top) {
    svg.Line(area.left, y(row.k), area.right, y(row.k), "guide");
  }

  // The estimates, one column each.
  const double column = (area.right - area.left) / static_cast<double>(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    const EstimateMark& mark = marks[i];
    const double cx = area.left + (static_cast<double>(i) + 0.5) * column;
    const Html name = EstimatorText(mark.estimator);
    svg.Text(cx + 3, area.bottom + 8, name, mark.value ? HtmlView("key") : HtmlView("key absent"),
             TextAnchor::End, -60);
    if (!mark.value || !std::isfinite(*mark.value)) continue;
    Html title = name;
    if (mark.estimator == Estimator::Census) title += " (the exact MLE)";
    title += " &#61; " + PlainNumberText(*mark.value);
    const bool standard_error = mark.interval == IntervalKind::StandardError;
    if (mark.low && mark.high) {
      title += (standard_error ? HtmlView(", plus or minus one standard error: ")
                               : HtmlView(", 95% interval ")) +
               PlainNumberText(*mark.low) + " to " + PlainNumberText(*mark.high);
    }
    svg.BeginGroup(title);
    if (mark.low && mark.high) {
      const HtmlView whisker =
          standard_error ? HtmlView("whisker extrapolated") : HtmlView("whisker");
      const double low = y(std::max(std::min(*mark.low, layout.y_top), 0.0));
      const double high = y(std::min(*mark.high, layout.y_top));
      svg.Line(cx, low, cx, high, whisker);
      svg.Line(cx - 4, low, cx + 4, low, whisker);
      if (*mark.high <= layout.y_top) {
        svg.Line(cx - 4, high, cx + 4, high, whisker);
      } else {
        svg.Polygon({{cx, area.top - 4}, {cx + 4, area.top + 3}, {cx - 4, area.top + 3}}, "mark");
      }
    }
    if (*mark.value <= layout.y_top) {
      DrawMarker(svg, i, cx, y(*mark.value));
    } else {
      // Off the scale: an arrow, and the value down the column.
      svg.Polygon({{cx, area.top - 4}, {cx + 4, area.top + 3}, {cx - 4, area.top + 3}}, "mark");
      svg.Text(cx - 4, area.top + 8, PlainNumberText(*mark.value), "note", TextAnchor::Start, 90);
    }
    svg.EndGroup();
  }
  return svg.Finish();
}

Html CoveragePlot(const ReportEntry& entry, SvgStyle style) {
  constexpr double Width = 360;
  constexpr Area area{52, 346, PlotTop, PlotBottom};
  const ComparisonRow& row = entry.row;
  const PlotLayout layout = LayoutOf(entry);
  const Scale x{0, static_cast<double>(layout.end), area.left, area.right};
  const Scale y{0, 1, area.bottom, area.top};
  const double goal = y(static_cast<double>(CoverageGoal));

  Svg svg(Width, PlotHeight, "Sample coverage against restarts", style);
  DrawFrame(svg, x, layout.coverage_x_step, y, 0.2, area, true);
  XTitle(svg, area, "restarts");
  YTitle(svg, area, "sample coverage");
  CurveLegend(svg, area.left, "observed coverage");
  svg.Polygon(Band(entry, x, y, true), "band");
  svg.Line(area.left, goal, area.right, goal, "guide");
  svg.Text(area.left + 4, goal + 15, "99%", "note");
  svg.Polyline(CurveLine(entry, x, y, false, true), "curve");
  svg.Polyline(CurveLine(entry, x, y, true, true), "curve extrapolated");
  DrawEffort(svg, layout, x, area);
  if (row.richness.coverage) {
    svg.BeginGroup("observed: coverage " + FixedText(*row.richness.coverage * 100, 2) + "% at " +
                   DigitsHtml(std::to_string(row.n)) + " restarts");
    svg.Circle(x(row.n), y(CoverageValue(*row.richness.coverage)), 5, "observed");
    svg.EndGroup();
  }
  return svg.Finish();
}

Html OverviewPlot(std::span<const OverviewCurve* const> named,
                  std::span<const OverviewCurve* const> others, size_t other_count, bool scaled,
                  SvgStyle style) {
  constexpr double Width = 440;
  constexpr double Row = 18;
  constexpr Area area{58, 426, 20, 236};
  constexpr double MostScaled = 10;  // restarts per Chao1 optimum
  const size_t rows = named.size() + (other_count > 0 ? 1 : 0);
  const double height = area.bottom + 56 + Row * static_cast<double>(rows);

  // Where a curve's point lies in the drawing's units, and whether the
  // scaled drawing shows the file at all.
  const auto shown = [scaled](const OverviewCurve& curve) { return !scaled || curve.chao1 > 0; };
  const auto at = [scaled](const OverviewCurve& curve, const std::pair<float, float>& point) {
    const double divisor = scaled ? curve.chao1 : 1;
    return std::pair<double, double>{point.first / divisor, point.second / divisor};
  };
  double x_end = 0;
  double y_high = 0;
  for (const auto* group : {&named, &others}) {
    for (const OverviewCurve* curve : *group) {
      if (!shown(*curve)) continue;
      for (const auto& point : curve->points) {
        const auto [px, py] = at(*curve, point);
        x_end = std::max(x_end, px);
        y_high = std::max(y_high, py);
      }
    }
  }
  if (scaled) {
    x_end = std::min(std::max(x_end, 0.1), MostScaled);
    y_high = 1;
  }
  if (!(x_end > 0)) x_end = 1;  // no file to draw: an empty frame
  const double x_step = TickStep(x_end, 6);
  x_end = std::max(std::ceil(x_end / x_step - 1e-9) * x_step, x_step);
  const double y_step = scaled ? 0.2 : TickStep(std::max(y_high, 1.0) * 1.02, 6);
  const double y_top = scaled ? 1 : std::ceil(std::max(y_high, 1.0) * 1.02 / y_step) * y_step;
  const Scale x{0, x_end, area.left, area.right};
  const Scale y{0, y_top, area.bottom, area.top};
  // Points beyond the scaled drawing's end are cut off at it.
  const auto line = [&](const OverviewCurve& curve) {
    std::vector<PlotPoint> points;
    for (const auto& point : curve.points) {
      const auto [px, py] = at(curve, point);
      if (px > x_end) break;
      points.push_back({x(px), y(std::min(py, y_top))});
    }
    return points;
  };

  Svg svg(Width, height,
          scaled ? HtmlView("Each file's optima seen as a share of its Chao1, against restarts per "
                            "Chao1 optimum")
                 : HtmlView("Each file's distinct optima against restarts"),
          style);
  DrawFrame(svg, x, x_step, y, y_step, area, scaled);
  XTitle(svg, area, scaled ? HtmlView("restarts per Chao1 optimum") : HtmlView("restarts"));
  YTitle(svg, area, scaled ? HtmlView("share of Chao1 seen") : HtmlView("distinct optima"));

  // The others first, thin and grey, in one path.
  Html grey;
  for (const OverviewCurve* curve : others) {
    if (!shown(*curve)) continue;
    bool first = true;
    for (const auto& [px, py] : line(*curve)) {
      grey += first ? HtmlView("M") : HtmlView("L");
      grey += Coordinate(px);
      grey += " ";
      grey += Coordinate(py);
      first = false;
    }
  }
  svg.Path(grey, "other");
  if (scaled) {
    // Equal basins: S (1 - (1 - 1/S)^m), about S (1 - e^(-m/S)).
    std::vector<PlotPoint> equal;
    for (int i = 0; i <= 50; ++i) {
      const double share = x_end * i / 50;
      equal.push_back({x(share), y(-std::expm1(-share))});
    }
    svg.Polyline(equal, "guide");
    const double label = std::min(x_end * 0.6, 3.0);
    svg.Text(x(label), y(-std::expm1(-label)) + 16, "equal basins", "note");
  }
  for (size_t i = 0; i < named.size(); ++i) {
    const OverviewCurve& curve = *named[i];
    if (!shown(curve)) continue;
    const std::vector<PlotPoint> points = line(curve);
    const Html ink = "series ink" + DigitsHtml(std::to_string(i % SeriesColours));
    const Html fill = "mark fill" + DigitsHtml(std::to_string(i % SeriesColours));
    svg.BeginGroup(EscapeHtml(curve.file));
    svg.Polyline(points, ink);
    if (curve.observed < points.size()) {
      DrawMarker(svg, i, points[curve.observed].first, points[curve.observed].second, fill,
                 "mark open " + ink);
    }
    svg.EndGroup();
  }

  // The legend, a line a file.
  double key = area.bottom + 58;
  for (size_t i = 0; i < named.size(); ++i) {
    const Html ink = "series ink" + DigitsHtml(std::to_string(i % SeriesColours));
    const Html fill = "mark fill" + DigitsHtml(std::to_string(i % SeriesColours));
    svg.Line(8, key, 32, key, ink);
    DrawMarker(svg, i, 20, key, fill, "mark open " + ink);
    svg.Text(40, key + 4, ShortName(named[i]->file, 56), "key");
    key += Row;
  }
  if (other_count > 0) {
    svg.Line(8, key, 32, key, "other");
    Html text = DigitsHtml(std::to_string(other_count)) +
                (named.empty() ? HtmlView(" files") : HtmlView(" other files"));
    if (others.size() < other_count) {
      text += ", " + DigitsHtml(std::to_string(others.size())) + " of them drawn";
    }
    svg.Text(40, key + 4, text + " (grey)", "key");
  }
  return svg.Finish();
}

}  // namespace frq
