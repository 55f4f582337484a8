#include "compare/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compare/report_plots.h"
#include "compare/report_test_support.h"
#include "testing/landscapes.h"

namespace frq {
namespace {

using test::ClassesOf;
using test::EntryOf;
using test::Occurrences;

struct Tag {
  std::string name;
  std::map<std::string, std::string> attributes;
};

// Every start tag of `html`, with its attributes (values in double quotes,
// as the report writes them, or bare). Text can hold no '<', so each '<' opens a
// tag; the style sheet and the script, which hold none, are skipped whole.
std::vector<Tag> StartTags(const std::string& html) {
  std::vector<Tag> tags;
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    if (html.compare(at, 2, "</") == 0 || html.compare(at, 2, "<!") == 0) continue;
    const size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::string inside = html.substr(at + 1, end - at - 1);
    Tag tag;
    size_t i = 0;
    while (i < inside.size() && inside[i] != ' ' && inside[i] != '/') tag.name += inside[i++];
    while (i < inside.size()) {
      while (i < inside.size() && (inside[i] == ' ' || inside[i] == '/')) ++i;
      std::string name;
      while (i < inside.size() && inside[i] != '=' && inside[i] != ' ') name += inside[i++];
      std::string value;
      if (i + 1 < inside.size() && inside[i] == '=' && inside[i + 1] == '"') {
        const size_t close = std::min(inside.find('"', i + 2), inside.size());
        value = inside.substr(i + 2, close - i - 2);
        i = close + 1;
      } else if (i < inside.size() && inside[i] == '=') {  // unquoted: up to a space
        const size_t close = std::min(inside.find(' ', i), inside.size());
        value = inside.substr(i + 1, close - i - 1);
        i = close;
      }
      if (!name.empty()) tag.attributes[name] = value;
    }
    tags.push_back(tag);
    // The style sheet and the script are text the parser does not scan for
    // tags; neither may hold one.
    if (tag.name == "style" || tag.name == "script") {
      const size_t close = html.find("</" + tag.name + ">", end);
      EXPECT_EQ(html.substr(end, close - end).find('<'), std::string::npos) << tag.name;
      at = close;
    }
  }
  return tags;
}

TEST(ReportHtml, OnePagePlotsPerFileEscapedNamesNothingFromOutside) {
  const std::string hostile = "<img src=x onerror=alert(1)>.frq";
  const std::string escaped = "&lt;img src&#61;x onerror&#61;alert(1)&gt;.frq";
  const std::vector<ReportEntry> entries = {
      EntryOf(hostile, ClassesOf(10, {{1, 4}, {2, 3}})),
      EntryOf("a&b \"c\"\x1b.frq", ClassesOf(25, {{1, 25}})),
      EntryOf("plain.frq", ClassesOf(5, {{5, 1}})),
  };
  const std::string html = ReportHtml(entries);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0),
            0u);
  EXPECT_EQ(html.substr(html.size() - 16), "</body>\n</html>\n");

  // One section, three plots per file, and the two overviews.
  EXPECT_EQ(Occurrences(html, "<section class=\"file\""), entries.size());
  EXPECT_EQ(Occurrences(html, "<svg "), 3 * entries.size() + 2);
  EXPECT_EQ(Occurrences(html, "</svg>"), 3 * entries.size() + 2);

  // The names, escaped, in the verdict table, the estimates table and the
  // heading of each section; never raw.
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(Occurrences(html, ">./" + escaped), 0u);
  EXPECT_GE(Occurrences(html, escaped), 3u);
  EXPECT_GE(Occurrences(html, "a&amp;b &quot;c&quot;\\e.frq"), 3u);
  EXPECT_EQ(html.find('\x1b'), std::string::npos);

  // Nothing from outside: no address, no fetched source, no link that
  // leaves the page, no handler in an attribute.
  EXPECT_EQ(html.find("http"), std::string::npos);
  EXPECT_EQ(html.find("url("), std::string::npos);
  EXPECT_EQ(html.find("@import"), std::string::npos);
  const std::set<std::string> allowed = {"html",     "head",    "meta",   "title", "style",  "body",
                                         "h1",       "h2",      "h3",     "p",     "strong", "a",
                                         "div",      "table",   "thead",  "tbody", "tr",     "th",
                                         "td",       "section", "svg",    "g",     "line",   "rect",
                                         "polyline", "polygon", "circle", "text",  "script"};
  std::set<std::string> ids;
  std::vector<std::string> links;
  for (const Tag& tag : StartTags(html)) {
    SCOPED_TRACE(tag.name);
    EXPECT_EQ(allowed.count(tag.name), 1u);
    for (const auto& [name, value] : tag.attributes) {
      EXPECT_NE(name, "src");
      EXPECT_NE(name.rfind("on", 0), 0u) << name;
      EXPECT_EQ(name.find("href") == std::string::npos || name == "href", true) << name;
      if (name == "id") ids.insert(value);
      if (name == "href") links.push_back(value);
    }
  }
  ASSERT_FALSE(links.empty());
  for (const std::string& link : links) {
    ASSERT_EQ(link.rfind("#", 0), 0u) << link;
    EXPECT_EQ(ids.count(link.substr(1)), 1u) << link;
  }
}

TEST(ReportHtml, AVerdictPerFileAtTheTop) {
  const std::vector<ReportEntry> entries = {
      EntryOf("more.frq", ClassesOf(10, {{1, 4}, {2, 3}})),
      EntryOf("unknown.frq", ClassesOf(25, {{1, 25}})),
      EntryOf("enough.frq", ClassesOf(5000, {{1660, 1}, {1670, 2}})),
  };
  EXPECT_EQ(entries[0].row.verdict.recommendation.conclusion, Conclusion::RestartMore);
  EXPECT_EQ(entries[1].row.verdict.recommendation.conclusion, Conclusion::LowerBoundOnly);
  EXPECT_EQ(entries[2].row.verdict.recommendation.conclusion, Conclusion::Enough);
  const std::string html = ReportHtml(entries);
  // The summary and the verdict table come before the estimates and the
  // curves; the table has a row per file in the order read.
  const size_t summary = html.find(
      "3 files read. <strong>1 file</strong> has enough restarts; <strong>1 file</strong> needs "
      "more; for <strong>1 file</strong> the restarts so far give only a lower bound");
  const size_t verdicts = html.find("<table class=\"sortable verdicts\">");
  const size_t estimates = html.find("<table class=\"sortable estimates\">");
  const size_t curves = html.find("<section class=\"file\"");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_LT(summary, verdicts);
  EXPECT_LT(verdicts, estimates);
  EXPECT_LT(estimates, curves);
  const std::string table = html.substr(verdicts, estimates - verdicts);
  EXPECT_EQ(Occurrences(table, "<tr>"), 1 + entries.size());
  EXPECT_LT(table.find("more.frq"), table.find("unknown.frq"));
  EXPECT_LT(table.find("unknown.frq"), table.find("enough.frq"));
  // n = 10, f1 = 4, f2 = 3: 23 more restarts (mpmath, see
  // estimators/sampling_curve_test.cc), coverage 65.7%, Chao1 9.4 in the
  // range 7 to 117 with 1123 restarts more at most (comparison_test.cc);
  // the equal-basins test's power at n = 10, k = 7 is 0.183
  // (testing/equal_basins_power_reference.py).
  const std::pair<const char*, const char*> sentences[] = {
      {"more",
       "At least 7 optima (95%); about 9 (Chao1), 95% interval 7 to 117; 7 seen, "
       "coverage 65.7%."},
      {"more",
       "Restart more: at least +23 restarts (2.30&#8239;&#215;&#8239;n) to reach 99% "
       "coverage (now 65.7%); up to +1&#8239;123 restarts (112&#8239;&#215;&#8239;n) if "
       "the basins are as uneven as the 95% interval allows."},
      {"more",
       "7 optima seen in 10 restarts; estimates from 9 (Chao1) to 12 (census). The "
       "equal-basins test does not reject (p = 1.00), but its power here is 18.3%: the "
       "data are too thin to tell whether basins are equal."},
      // 25 singletons: Chao1's one-sided limit 175 and no upper end.
      {"unknown",
       "At least 175 optima (95%); the restarts so far cannot bound the number from "
       "above; 25 seen, coverage 0.0%."},
      {"unknown", "Restart more: no optimum was found twice"},
      // No singleton in 5000 restarts: qgamma(0.95, 1) / 5000 = 0.06% at
      // most unseen, and the range is k.
      {"enough",
       "At least 3 optima (95%); about 3 (census, exact MLE), 95% interval 3 to 3; 3 "
       "seen, coverage 100.0%."},
      {"enough",
       "Enough restarts: at most 5% of the optima can remain unseen (at most 3, 3 "
       "seen), and at most 0.1% of the landing chance belongs to optima not seen (95% "
       "bound)."},
  };
  for (const auto& [file, sentence] : sentences) {
    EXPECT_NE(html.find(sentence), std::string::npos) << file << ": " << sentence;
  }
  // The furthest from enough has the largest bound on the unseen share.
  EXPECT_NE(html.find("Furthest from enough: <a href=\"#f2\">unknown.frq</a>."), std::string::npos);
}

// The cells of the estimates table, by the name of their column.
std::map<std::string, std::string> EstimateCells(const std::string& html, const std::string& file) {
  const size_t table = html.find("<table class=\"sortable estimates\">");
  const size_t head_end = html.find("</tr>", table);
  std::vector<std::string> names;
  for (size_t at = html.find("<tr><th", table) + 4; at < head_end; at = html.find("<th", at + 1)) {
    const size_t begin = html.find('>', at) + 1;
    names.push_back(html.substr(begin, html.find("</th>", begin) - begin));
  }
  const size_t row = html.find(">" + file + "</a></td>", head_end);
  const size_t row_end = html.find("</tr>", row);
  std::map<std::string, std::string> cells;
  size_t column = 1;  // after the file's
  for (size_t at = html.find("<td", row); at < row_end; at = html.find("<td", at + 1)) {
    EXPECT_LT(column, names.size());
    if (column < names.size()) {
      cells[names[column++]] = html.substr(at, html.find("</td>", at) + 5 - at);
    }
  }
  EXPECT_EQ(column, names.size());
  return cells;
}

TEST(ReportHtml, EstimatesTableShowsEachColumnReadablySortedByItsValue) {
  // n = 10, f1 = 4, f2 = 3: coverage 1 - (4/10) 36/42 = 23/35, Chao1
  // 7 + (9/10) 16/6 = 9.4, jack1 7 + 4 (9/10) = 10.6; the census 12 in
  // [7, 39], 23 more restarts and the range's upper end 117 as in
  // comparison_test.cc. n = k = 25: no
  // census, an unbounded interval, a coverage that cannot grow.
  const std::string html = ReportHtml({EntryOf("t.frq", ClassesOf(10, {{1, 4}, {2, 3}})),
                                       EntryOf("u.frq", ClassesOf(25, {{1, 25}}))});
  const std::map<std::string, std::string> t = EstimateCells(html, "t.frq");
  const std::pair<const char*, const char*> t_cells[] = {
      {"n", "<td data-v=\"10\">10</td>"},
      {"f2", "<td data-v=\"3\">3</td>"},
      {"coverage", "<td data-v=\"0.6571428571428571\">0.6571</td>"},
      {"schnabel_high", "<td data-v=\"39\">39</td>"},
      {"chao1", "<td data-v=\"9.4\">9.4</td>"},
      {"jack1", "<td data-v=\"10.6\">10.6</td>"},
      {"census_mle", "<td data-v=\"12\">12</td>"},
      {"equal_basins_p", "<td data-v=\"1\">1</td>"},
      {"more_restarts_c99", "<td data-v=\"23\">23</td>"},
      {"model", "<td data-v=\"\">NA</td>"},
      {"range_high", "<td data-v=\"117\">117</td>"},
      {"verdict", "<td>restart_more</td>"},
      {"notes", "<td>equal_basins_untested model_untested</td>"},
  };
  for (const auto& [name, cell] : t_cells) EXPECT_EQ(t.at(name), cell) << name;
  const std::map<std::string, std::string> u = EstimateCells(html, "u.frq");
  const std::pair<const char*, const char*> u_cells[] = {
      {"schnabel", "<td data-v=\"\">NA</td>"},
      {"schnabel_high", "<td data-v=\"Infinity\">Inf</td>"},
      {"census_mle", "<td data-v=\"Infinity\">Inf</td>"},
      {"more_restarts_c99", "<td data-v=\"\">NA</td>"},
      // Sorted by their text: no number to sort by.
      {"notes",
       "<td>schnabel_overflow no_finite_mle interval_unbounded ace_undefined "
       "equal_basins_untested coverage_cannot_grow model_untested range_unbounded</td>"},
      {"verdict", "<td>lower_bound_only</td>"},
      {"range_high", "<td data-v=\"Infinity\">Inf</td>"},
  };
  for (const auto& [name, cell] : u_cells) EXPECT_EQ(u.at(name), cell) << name;
}

TEST(ReportHtml, SaysWhatTheEqualBasinsTestMeansForTheEstimates) {
  // 300 restarts: 60 optima found once, 20 twice, 10 three times, 5 ten
  // times, one 50 and one 70 times: far more dispersed than equal basins
  // give for n = 300, k = 97.
  const std::string html = ReportHtml({EntryOf(
      "uneven.frq", ClassesOf(300, {{1, 60}, {2, 20}, {3, 10}, {10, 5}, {50, 1}, {70, 1}}))});
  EXPECT_NE(html.find("The basins are uneven (equal-basins test p < 0.0001)"), std::string::npos);
  EXPECT_NE(html.find("the census reads low and its interval is too narrow."), std::string::npos);
}

// The records of the files drawn on demand: "fN" and its numbers, by id.
std::map<std::string, std::string> Records(const std::string& html) {
  std::map<std::string, std::string> records;
  const std::string open = "<script type=\"text/plain\" id=\"records\">\n";
  const size_t begin = html.find(open);
  if (begin == std::string::npos) return records;
  std::istringstream lines(
      html.substr(begin + open.size(), html.find("</script>", begin) - begin - open.size()));
  for (std::string line; std::getline(lines, line);) {
    records[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
  }
  return records;
}

TEST(ReportHtml, ManyFilesTheNeediestDrawnTheOthersFromTheirRecords) {
  // Five files with up to 92% of the landing chance unseen, then
  // InlineFiles with all of it (no optimum found twice), which are needier.
  std::vector<ReportEntry> entries;
  const FrequencyClasses more = ClassesOf(10, {{1, 4}, {2, 3}});
  const FrequencyClasses unknown = ClassesOf(25, {{1, 25}});
  for (size_t i = 0; i < 5 + InlineFiles; ++i) {
    entries.push_back(EntryOf("file" + std::to_string(i) + ".frq", i < 5 ? more : unknown));
  }
  const std::string html = ReportHtml(entries);
  EXPECT_EQ(Occurrences(html, "<section class=\"file\""), InlineFiles);
  EXPECT_EQ(html.find("<section class=\"file\" id=\"f5\""), std::string::npos);
  EXPECT_NE(html.find("<section class=\"file\" id=\"f6\""), std::string::npos);
  // Every file in the verdict table; the estimates of the files drawn.
  const size_t verdicts = html.find("<table class=\"sortable verdicts\">");
  const size_t estimates = html.find("<table class=\"sortable estimates\">");
  const size_t curves = html.find("<h2 id=\"curves\">");
  EXPECT_EQ(Occurrences(html.substr(verdicts, estimates - verdicts), "<tr>"), 1 + 5 + InlineFiles);
  EXPECT_EQ(Occurrences(html.substr(estimates, curves - estimates), "<tr>"), 1 + InlineFiles);
  EXPECT_NE(html.find("The 200 files drawn in full below; the CSV has every file's estimates."),
            std::string::npos);
  // The others as records: n, k, the layout (the effort's upper end, 1133
  // restarts, beyond 100 n: the axes to 10 n), ... (compare/report.js reads
  // them), the marks with their intervals (the file is thin: one standard
  // error, kind 2), the headline's values (at_least 7, best 9.4 by Chao1,
  // no model, the range 7 to 117, 1123 more at most, too thin to tell at
  // power 0.183, qgamma(0.95, 5) / 10 = 0.915 unseen at most), and the
  // curve's 50 points (9 below n, n, 40 above), eight digits each.
  const std::map<std::string, std::string> records = Records(html);
  ASSERT_EQ(records.size(), 5u);
  for (const auto& [id, record] : records) {
    SCOPED_TRACE(id);
    EXPECT_EQ(record.rfind("10 7 100 20 50 20 5 1133 1 9.4 0.6571428571428571 7 23 1 1 2 0 12 - - "
                           "0 12 - - 0 9.4 6.225098426722491 12.57490157327751 2 ",
                           0),
              0u)
        << record;
    std::vector<std::string> fields;
    std::istringstream words(record);
    for (std::string word; words >> word;) fields.push_back(word);
    ASSERT_EQ(fields.size(), 64u);
    const std::vector<std::string> headline(fields.begin() + 53, fields.begin() + 61);
    EXPECT_EQ(headline, (std::vector<std::string>{"7", "9.4", "3", "-", "7", "117", "1123", "2"}));
    EXPECT_NEAR(std::stod(fields[61]), 0.183, 5e-4);
    EXPECT_NEAR(std::stod(fields[62]), 0.9153519026637571, 1e-12);
    EXPECT_EQ(fields[63].size(), 50u * 8u);
    EXPECT_EQ(fields[63].find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
  }
  // Every link reaches a section or a record.
  for (size_t at = html.find("href=\"#f"); at != std::string::npos;
       at = html.find("href=\"#f", at + 1)) {
    const std::string id = html.substr(at + 7, html.find('"', at + 7) - at - 7);
    EXPECT_TRUE(html.find("id=\"" + id + "\"") != std::string::npos || records.count(id) == 1)
        << id;
  }
  // A file not drawn costs the page its row and its record, 1.57 KB here
  // (its curve drawn to 10 n): 20000 files stay within 40 MB.
  std::vector<ReportEntry> more_entries = entries;
  for (size_t i = 0; i < 100; ++i) more_entries.push_back(EntryOf("extra.frq", more));
  EXPECT_LT(ReportHtml(more_entries).size() - html.size(), 100u * 1700u);
}

TEST(ChooseOverview, TheNeediestNamedTheOthersEveryJthInTheOrderRead) {
  std::vector<OverviewCurve> curves(20);
  std::vector<double> needs(20, 5);
  for (size_t i = 0; i < curves.size(); ++i) curves[i].file = std::to_string(i);
  needs[3] = std::numeric_limits<double>::infinity();
  needs[17] = 50;
  needs[0] = needs[1] = needs[2] = 0;
  const OverviewChoice choice = ChooseOverview(curves, needs, 3);
  std::vector<std::string> named, others;
  for (const OverviewCurve* curve : choice.named) named.push_back(curve->file);
  for (const OverviewCurve* curve : choice.others) others.push_back(curve->file);
  // Neediest first, the first read on a tie.
  EXPECT_EQ(named, (std::vector<std::string>{"3", "17", "4", "5", "6", "7", "8", "9", "10", "11",
                                             "12", "13"}));
  // The 8 others (0, 1, 2, 14, 15, 16, 18, 19), every third.
  EXPECT_EQ(others, (std::vector<std::string>{"0", "14", "18"}));
  EXPECT_EQ(choice.other_count, 8u);
  // A dozen or fewer: all named, in the order read.
  curves.resize(OverviewNamed);
  needs.resize(OverviewNamed);
  const OverviewChoice few = ChooseOverview(curves, needs, 3);
  ASSERT_EQ(few.named.size(), OverviewNamed);
  EXPECT_EQ(few.named[3]->file, "3");
  EXPECT_TRUE(few.others.empty());
}

TEST(MakeReportEntry, TheCurveToThePlotsEndItsPointsBelowNTakenAsComputed) {
  const FrequencyClasses record = ClassesOf(100, {{1, 40}, {2, 20}, {20, 1}});
  const SamplingCurve curve(record);
  const auto scratch = std::make_unique<FrequencyTable>();
  const ComparisonRow row = CompareEstimates(record, {}, *scratch, curve);
  std::vector<CurvePoint> computed = curve.Points(150);
  computed[3].optima = 12345;  // taken as it is, not computed again
  const ReportEntry entry = MakeReportEntry("x.frq", row, curve, &computed);
  const std::vector<int64_t> restarts = CurveRestarts(100, PlotEnd(row));
  ASSERT_EQ(entry.curve.size(), restarts.size());
  for (size_t i = 0; i < restarts.size(); ++i) EXPECT_EQ(entry.curve[i].m, restarts[i]);
  EXPECT_EQ(entry.curve[3].optima, 12345);
  EXPECT_EQ(entry.curve.back().optima, curve.At(restarts.back()).optima);
  // The overview: (0, 0), the points to n, and every tenth of n to 2n.
  const std::vector<std::pair<float, float>>& overview = entry.overview.points;
  ASSERT_EQ(overview.size(), 1u + 41u + 10u);
  EXPECT_EQ(overview[entry.overview.observed], (std::pair<float, float>{100, 61}));
  EXPECT_EQ(overview.back().first, 200);
  EXPECT_EQ(overview.back().second, static_cast<float>(curve.Optima(200)));
  EXPECT_EQ(entry.overview.chao1, row.richness.chao1);
}

}  // namespace
}  // namespace frq
