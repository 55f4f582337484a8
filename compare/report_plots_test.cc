#include "compare/report_plots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "compare/report_test_support.h"
#include "testing/landscapes.h"

namespace frq {
namespace {

using test::ClassesOf;
using test::EntryOf;
using test::Occurrences;

// The entry of `record` with the verdict's effort ending at `effort`
// restarts (none for none).
ReportEntry WithEffort(const FrequencyClasses& record, std::optional<double> effort,
                       std::string file = "e.frq") {
  const SamplingCurve curve(record);
  const auto scratch = std::make_unique<FrequencyTable>();
  ComparisonRow row = CompareEstimates(record, {}, *scratch, curve);
  row.verdict.effort_end = effort;
  return MakeReportEntry(std::move(file), std::move(row), curve);
}

// n = 10, f1 = 4, f2 = 3: 23 more restarts for 99% coverage, 7 to see 90%
// of Chao1 (mpmath, see estimators/sampling_curve_test.cc). The effort's
// upper end, 1123 more, lies beyond 100 n; held at 23 more, the effort
// ends at 33 and the axes at 36.3 rounded up.
ReportEntry Singletons() { return WithEffort(ClassesOf(10, {{1, 4}, {2, 3}}), 33, "t.frq"); }

TEST(PlotEnd, TwiceNOrATenthBeyondTheEffortWithin100N) {
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<double> effort;
    int64_t end;
    bool beyond;
  };
  const Case cases[] = {
      {std::nullopt, 200, false},  // no effort told
      {100, 200, false},           // enough: the effort is n
      {150, 200, false},           // within twice n
      {201, 222, false},           // 221.1 rounded up
      {10000, 11000, false},       // 100 n
      {10001, 1000, true},         // beyond 100 n: 10 n, and an arrow
      {Infinity, 1000, true},
  };
  const FrequencyClasses record = ClassesOf(100, {{1, 40}, {2, 20}, {20, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effort ? std::to_string(*c.effort) : "none");
    const ReportEntry entry = WithEffort(record, c.effort);
    EXPECT_EQ(PlotEnd(entry.row), c.end);
    EXPECT_EQ(entry.curve.back().m, c.end);
    const PlotLayout layout = LayoutOf(entry);
    EXPECT_EQ(layout.end, c.end);
    EXPECT_EQ(layout.effort_beyond, c.beyond);
    EXPECT_EQ(layout.effort.has_value(), c.effort && *c.effort > 100);
  }
}

TEST(SamplingPlot, CurveBandGuidesAndTheObservedPoint) {
  const std::string svg = SamplingPlot(Singletons()).Markup();
  EXPECT_EQ(svg.rfind("<svg width=\"440\" height=\"320\" viewBox=\"0 0 440 320\"", 0), 0u);
  EXPECT_EQ(Occurrences(svg, "class=\"curve\""), 2u);  // the curve and its key
  EXPECT_EQ(Occurrences(svg, "class=\"curve extrapolated\""), 2u);
  EXPECT_EQ(Occurrences(svg, "<polygon points=\"58,262 "), 1u);  // the band, from (0, 0)
  // The interpolated line: (0, 0), nine points below n, and n.
  const size_t line = svg.find("<polyline points=\"");
  const std::string points = svg.substr(line, svg.find('"', line + 18) - line);
  EXPECT_EQ(std::count(points.begin(), points.end(), ','), 11);
  // The x axis runs from 58 to 426 over 37 restarts: the 90% of Chao1 at
  // 17 restarts at 58 + 368 * 17/37 = 227.08, the effort at 33 at 386.22.
  EXPECT_NE(svg.find("<line x1=\"227.1\" y1=\"46\" x2=\"227.1\" y2=\"262\" class=\"guide\"/>\n"
                     "<text x=\"230.1\" y=\"58\" class=\"note\">90% of Chao1</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<line x1=\"386.2\" y1=\"46\" x2=\"386.2\" y2=\"262\" class=\"goal\"/>\n"
                     "<text x=\"383.2\" y=\"72\" text-anchor=\"end\" class=\"note\">suggested "
                     "effort</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">Chao1</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>observed: 7 optima in 10 restarts</title>"), std::string::npos);
  EXPECT_NE(svg.find(">restarts</text>"), std::string::npos);
  EXPECT_NE(svg.find(">distinct optima</text>"), std::string::npos);
  EXPECT_EQ(svg.find("lies beyond"), std::string::npos);
}

TEST(SamplingPlot, AnEffortBeyondTheAxisIsSaid) {
  const FrequencyClasses record = ClassesOf(100, {{1, 40}, {2, 20}, {20, 1}});
  for (const auto& [effort, title, text] :
       {std::tuple<double, const char*, const char*>{
            1e9, "the suggested effort ends at 1&#8239;000&#8239;000&#8239;000 restarts",
            "suggested effort lies beyond"},
        {std::numeric_limits<double>::infinity(), "the suggested effort has no end",
         "suggested effort: no end"}}) {
    SCOPED_TRACE(text);
    const ReportEntry entry = WithEffort(record, effort);
    for (const std::string& svg : {SamplingPlot(entry).Markup(), CoveragePlot(entry).Markup()}) {
      EXPECT_NE(svg.find(std::string("<g><title>") + title + "</title>"), std::string::npos);
      EXPECT_NE(svg.find(std::string("class=\"note\">") + text + "</text>"), std::string::npos);
      EXPECT_EQ(svg.find("class=\"goal\"/>\n<text"), std::string::npos);  // no guide
    }
  }
  // No effort told: neither.
  const std::string none = SamplingPlot(WithEffort(record, std::nullopt)).Markup();
  EXPECT_EQ(none.find("class=\"goal\""), std::string::npos);
}

TEST(EstimatesPlot, EveryEstimateInItsIntervalAndOneOffTheScale) {
  ReportEntry entry = Singletons();
  for (const char* name :
       {"census", "plug-in", "Chao1", "iChao1", "ACE", "ACE-1", "jack1", "jack2", "jack_bo"}) {
    EXPECT_NE(EstimatesPlot(entry).Markup().find(std::string(">") + name + "</text>"),
              std::string::npos)
        << name;
  }
  const std::string svg = EstimatesPlot(entry).Markup();
  // Chao1 9.4, se 3.175; ACE 11.67, se 1.502 (vegan; see comparison_test.cc).
  // The file is thin (f1 > k/2), where no interval held in the accuracy
  // study: Chao1 and ACE plus or minus one standard error (3.175 and
  // 1.502), the census without its interval.
  EXPECT_NE(svg.find("<title>census (the exact MLE) &#61; 12.00</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>Chao1 &#61; 9.40, plus or minus one standard error: 6.23 to "
                     "12.57</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>ACE &#61; 11.67, plus or minus one standard error: 10.16 to "
                     "13.17</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("class=\"whisker extrapolated\""), std::string::npos);
  EXPECT_EQ(Occurrences(svg, "<g><title>"), 9u);
  // k = 7 on the scale of 0 to 20 (the curve's band and Chao1's 12.57
  // raised by 2%) over 216 pixels: 262 - 216 * 7/20.
  EXPECT_NE(svg.find("<line x1=\"58\" y1=\"186.4\" x2=\"242\" y2=\"186.4\" class=\"guide\"/>"),
            std::string::npos);
  // An estimate far above the curve: an arrow at the top and its value.
  entry.row.verdict.marks[static_cast<size_t>(Estimator::Jack2)].value = 1e6;
  const std::string off = EstimatesPlot(entry).Markup();
  EXPECT_NE(off.find("<title>jack2 &#61; 1000000</title>\n<polygon points=\"211.3,42 215.3,49 "
                     "207.3,49\" class=\"mark\"/>\n<text x=\"207.3\" y=\"54\" "
                     "transform=\"rotate(90 207.3 54)\" class=\"note\">1000000</text>"),
            std::string::npos);
  // None: the name in grey, no mark.
  entry.row.verdict.marks[static_cast<size_t>(Estimator::Plugin)].value.reset();
  EXPECT_NE(EstimatesPlot(entry).Markup().find("class=\"key absent\">plug-in</text>"),
            std::string::npos);
}

TEST(CoveragePlot, CurveInItsBandTheGoalAndTheObservedCoverage) {
  const std::string svg = CoveragePlot(Singletons()).Markup();
  EXPECT_EQ(Occurrences(svg, "class=\"curve\""), 2u);
  EXPECT_EQ(Occurrences(svg, "class=\"curve extrapolated\""), 2u);
  EXPECT_EQ(Occurrences(svg, "class=\"band\""), 2u);  // the band and its key
  EXPECT_EQ(Occurrences(svg, "<polygon points=\"52,262 "), 1u);
  EXPECT_NE(svg.find(">99%</text>"), std::string::npos);
  EXPECT_NE(svg.find(">100%</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>observed: coverage 65.71% at 10 restarts</title>"), std::string::npos);
  // The effort at 33 of 37 restarts: 52 + 294 * 33/37 = 314.22.
  EXPECT_NE(svg.find("<line x1=\"314.2\" y1=\"46\" x2=\"314.2\" y2=\"262\" class=\"goal\"/>"),
            std::string::npos);
}

// The overview curves of `count` files, the first one's name hostile.
std::vector<ReportEntry> OverviewEntries(size_t count) {
  std::vector<ReportEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    std::string name = "<b>&x.frq";
    if (i > 0) {
      name = std::to_string(i);
      name += ".frq";
    }
    entries.push_back(
        EntryOf(name, ClassesOf(10 + static_cast<int32_t>(i), {{1, 4}, {2, 3}, {3, 1}})));
  }
  return entries;
}

TEST(OverviewPlot, ACurveAndALegendLineAFileTheRestInGrey) {
  const std::vector<ReportEntry> entries = OverviewEntries(15);
  std::vector<const OverviewCurve*> named, others;
  for (size_t i = 0; i < entries.size(); ++i) {
    (i < 3 ? named : others).push_back(&entries[i].overview);
  }
  const std::string svg = OverviewPlot(named, others, 12, false).Markup();
  EXPECT_EQ(Occurrences(svg, "<polyline "), 3u);
  for (const char* ink : {"series ink0", "series ink1", "series ink2"}) {
    EXPECT_EQ(Occurrences(svg, std::string("class=\"") + ink + "\""), 2u) << ink;  // and its key
  }
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_EQ(Occurrences(svg, ">&lt;b&gt;&amp;x.frq</text>"), 1u);
  EXPECT_EQ(Occurrences(svg, "<g><title>&lt;b&gt;&amp;x.frq</title>"), 1u);
  // The others in one grey path, a line each.
  const size_t path = svg.find("<path d=\"");
  ASSERT_NE(path, std::string::npos);
  const std::string data = svg.substr(path, svg.find('"', path + 9) - path);
  EXPECT_EQ(std::count(data.begin(), data.end(), 'M'), 12);
  EXPECT_NE(svg.find(">12 other files (grey)</text>"), std::string::npos);
  // A sample of them drawn, said so.
  others.resize(4);
  EXPECT_NE(OverviewPlot(named, others, 12, false)
                .Markup()
                .find(">12 other files, 4 of them drawn (grey)</text>"),
            std::string::npos);
}

TEST(OverviewPlot, ScaledByChao1BesideEqualBasins) {
  std::vector<ReportEntry> entries = OverviewEntries(3);
  entries[2].overview.chao1 = 0;  // no Chao1 to scale by: left out
  const std::vector<const OverviewCurve*> named = {&entries[0].overview, &entries[1].overview,
                                                   &entries[2].overview};
  const std::string svg = OverviewPlot(named, {}, 0, true).Markup();
  EXPECT_EQ(Occurrences(svg, "<polyline "), 1u + 2u);  // equal basins and two files
  EXPECT_NE(svg.find(">equal basins</text>"), std::string::npos);
  EXPECT_NE(svg.find(">restarts per Chao1 optimum</text>"), std::string::npos);
  EXPECT_NE(svg.find(">share of Chao1 seen</text>"), std::string::npos);
  EXPECT_NE(svg.find(">100%</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<path"), std::string::npos);
}

TEST(OverviewPlot, ALongNameKeepsItsEnd) {
  std::vector<ReportEntry> entries = OverviewEntries(1);
  // 206 bytes, the last 56 of which begin inside the e acute: the cut moves
  // on to the next character.
  entries[0].overview.file = std::string(149, 'a') + "\xc3\xa9" + std::string(55, 'z');
  const std::vector<const OverviewCurve*> named = {&entries[0].overview};
  const std::string svg = OverviewPlot(named, {}, 0, false).Markup();
  EXPECT_NE(svg.find(">&#8230;" + std::string(55, 'z') + "</text>"), std::string::npos);
}

TEST(Plots, StandaloneFiguresRenderWithoutTheStyleSheet) {
  const ReportEntry entry = Singletons();
  std::vector<ReportEntry> entries = OverviewEntries(2);
  const std::vector<const OverviewCurve*> named = {&entries[0].overview, &entries[1].overview};
  const std::string figures[] = {
      SamplingPlot(entry, SvgStyle::Standalone).Markup(),
      EstimatesPlot(entry, SvgStyle::Standalone).Markup(),
      CoveragePlot(entry, SvgStyle::Standalone).Markup(),
      OverviewPlot(named, {}, 0, false, SvgStyle::Standalone).Markup(),
      OverviewPlot(named, {}, 0, true, SvgStyle::Standalone).Markup(),
  };
  for (const std::string& svg : figures) {
    SCOPED_TRACE(svg.substr(0, 160));
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 "), std::string::npos);
    EXPECT_NE(svg.find("\">\n<title>"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#fff\"/>\n"), std::string::npos);  // the white page
    EXPECT_EQ(svg.find("class="), std::string::npos);
    EXPECT_EQ(Occurrences(svg, "<text "),
              Occurrences(svg, "font-family=\"sans-serif\" font-size=\""));
    // Every '&' starts a reference XML knows: the figure is XML too.
    for (size_t at = svg.find('&'); at != std::string::npos; at = svg.find('&', at + 1)) {
      const std::string reference = svg.substr(at, svg.find(';', at) + 1 - at);
      EXPECT_TRUE(reference == "&amp;" || reference == "&lt;" || reference == "&gt;" ||
                  reference == "&quot;" || reference.rfind("&#", 0) == 0)
          << reference;
    }
  }
  EXPECT_NE(figures[3].find(">&lt;b&gt;&amp;x.frq</text>"), std::string::npos);
}

}  // namespace
}  // namespace frq
