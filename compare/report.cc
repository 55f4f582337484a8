#include "compare/report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "compare/html.h"
#include "compare/report_css.h"
#include "compare/report_js.h"
#include "compare/report_plots.h"
#include "compare/report_text.h"
#include "compare/svg.h"
#include "compare/text.h"
#include "compare/verdict.h"

namespace frq {

namespace {

// Curves drawn in grey in the report's overview, at most: more would only
// darken the same area, and each costs the page half a kilobyte.
constexpr size_t ReportOverviewOthers = 400;

// A cell of a sortable table.
Html Cell(const TableCell& cell) {
  Html html("<td");
  if (!cell.by_text) html += " data-v=\"" + cell.sort_value + "\"";
  html += ">";
  html += cell.text;
  html += "</td>";
  return html;
}

// The id of the index-th file's section: "f1", "f2", ...
Html Anchor(size_t index) { return "f" + DigitsHtml(std::to_string(index + 1)); }

Html NameCell(const std::string& file, size_t index) {
  return "<td class=\"name\"><a href=\"#" + Anchor(index) + "\">" + EscapeHtml(file) + "</a></td>";
}

Html CountCell(std::optional<double> value) {
  return Cell(NumberCell(value ? CountText(*value) : Html("NA"), value));
}

Html EffortCell(const ExtraRestarts& extra) {
  if (!extra) return Cell(NumberCell(Html("NA"), std::nullopt));
  const auto value = static_cast<double>(*extra);
  return Cell(NumberCell(*extra == 0 ? Html("0") : "+" + CountText(value), value));
}

// The cells of a file's row in the verdict table.
Html VerdictCells(const ReportEntry& entry, size_t index) {
  const ComparisonRow& row = entry.row;
  const Verdict& verdict = row.verdict;
  const std::optional<double> coverage = row.richness.coverage;
  const Recommendation& r = verdict.recommendation;
  Html html = NameCell(entry.file, index);
  html += "<td class=\"verdict " + Html(VerdictClass(r.conclusion)) + "\" data-v=\"" +
          DigitsHtml(std::to_string(static_cast<int>(r.conclusion))) + "\">" +
          Html(VerdictWord(r.conclusion)) + "</td>";
  html += CountCell(row.n);
  html += CountCell(row.k);
  html += Cell(NumberCell(coverage ? PercentText(*coverage) : Html("NA"), coverage));
  html += CountCell(static_cast<double>(row.models.at_least));
  html += Cell(NumberCell(CountText(r.best) + " (" + MethodText(row) + ")", r.best));
  html += CountCell(static_cast<double>(row.models.range_low));
  html += CountCell(static_cast<double>(row.models.range_high));
  html += EffortCell(row.more_restarts_c99);
  html += EffortCell(row.models.extra_c99_high);
  return html;
}

constexpr HtmlView VerdictHead(
    "<div class=\"scroll\"><table class=\"sortable verdicts\">\n<thead><tr>"
    "<th class=\"name\">file</th><th class=\"verdict\">verdict</th><th>restarts n</th><th>optima "
    "seen k</th>"
    "<th>coverage</th><th>at least (95%)</th><th>about</th><th>95% interval from</th>"
    "<th>to</th><th>restarts to add for 99% coverage, at least</th>"
    "<th>at most</th></tr></thead>\n<tbody>\n");

Html EstimatesHead() {
  Html html(
      "<div class=\"scroll\"><table class=\"sortable estimates\">\n<thead><tr>"
      "<th class=\"name\">file</th>");
  for (const Column& column : ComparisonColumns()) {
    html += "<th>" + EscapeHtml(column.name) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  return html;
}

Html EstimatesRow(const ReportEntry& entry, size_t index) {
  Html html = "<tr>" + NameCell(entry.file, index);
  for (const Column& column : ComparisonColumns()) {
    html += Cell(ReadableCell(column.value(entry.row)));
  }
  html += "</tr>\n";
  return html;
}

Html Section(const ReportEntry& entry, size_t index) {
  Html html = "<section class=\"file\" id=\"" + Anchor(index) + "\">\n<h3>" +
              EscapeHtml(entry.file) +
              " <a class=\"up\" href=\"#verdicts\">&#8593; verdicts</a></h3>\n";
  html += "<p class=\"headline\">" + HeadlineSentence(entry.row) + "</p>\n";
  html += "<p class=\"verdict " + Html(VerdictClass(entry.row.verdict.recommendation.conclusion)) +
          "\">" + VerdictSentence(entry.row) + "</p>\n";
  html += "<p>" + EstimatesSentence(entry.row) + "</p>\n";
  html += "<div class=\"plots\">\n" + SamplingPlot(entry) + EstimatesPlot(entry) +
          CoveragePlot(entry) + "</div>\n";
  html += "</section>\n";
  return html;
}

// A number of the script's record: the shortest form that reads back, Inf,
// or "-" for none.
void Put(std::string& record, std::optional<double> value) {
  record += ' ';
  record += value ? RealField(*value) : std::string("-");
}

// The 64 digits of the curve's numbers, two to a number (0 to 4095).
constexpr char Digits64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr double Steps = 4095;

void PutStep(std::string& record, double share) {
  const auto step = static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * Steps));
  record += Digits64[step >> 6];
  record += Digits64[step & 63];
}

// What compare/report.js draws a file's section from, its words and its
// plots as SamplingPlot, EstimatesPlot and CoveragePlot draw them: n, k,
// the layout, the values the sentences and guides need, the marks, and
// each point of the curve as four numbers in 4096 steps: k_m and the half
// width of its band as shares of the y axis's top, C_m and the half width
// of its band (the ends cut as SamplingCurve cuts them).
std::string Record(const ReportEntry& entry) {
  const ComparisonRow& row = entry.row;
  const Verdict& verdict = row.verdict;
  const PlotLayout layout = LayoutOf(entry);
  const auto whole = [](const ExtraRestarts& extra) {
    return extra ? std::optional<double>(static_cast<double>(*extra)) : std::nullopt;
  };
  std::string record = std::to_string(row.n) + ' ' + std::to_string(row.k);
  Put(record, static_cast<double>(layout.end));
  Put(record, layout.x_step);
  Put(record, layout.coverage_x_step);
  Put(record, layout.y_top);
  Put(record, layout.y_step);
  Put(record, layout.effort);
  record += layout.effort_beyond ? " 1" : " 0";
  Put(record, row.richness.chao1);
  Put(record, row.richness.coverage);
  Put(record, whole(row.more_restarts_g90));
  Put(record, whole(row.more_restarts_c99));
  const Recommendation& r = verdict.recommendation;
  record += ' ';
  record += std::to_string(static_cast<int>(r.conclusion));
  Put(record, row.equal_basins_p);
  for (const auto& ranked : {verdict.lowest, verdict.highest}) {
    record += ' ';
    record += ranked ? std::to_string(static_cast<int>(ranked->estimator)) : std::string("-");
  }
  for (const EstimateMark& mark : verdict.marks) {
    Put(record, mark.value);
    Put(record, mark.low);
    Put(record, mark.high);
    record += ' ';
    record += std::to_string(static_cast<int>(mark.interval));
  }
  // The headline's and the verdict's values; the method as its words, the
  // model's name in it a word of letters and digits.
  Put(record, static_cast<double>(row.models.at_least));
  Put(record, r.best);
  record += ' ';
  record += std::to_string(static_cast<int>(r.method));
  record += ' ';
  record += row.models.model ? std::string(FamilyName(row.models.model->fit.family)) : "-";
  Put(record, static_cast<double>(row.models.range_low));
  Put(record, static_cast<double>(row.models.range_high));
  Put(record, whole(row.models.extra_c99_high));
  record += ' ';
  record += std::to_string(static_cast<int>(r.basins));
  Put(record, verdict.equal_basins_power);
  Put(record, r.unseen_share_high);
  record += ' ';
  for (const CurvePoint& point : entry.curve) {
    const auto optima = static_cast<double>(point.optima);
    PutStep(record, optima / layout.y_top);
    PutStep(record, (static_cast<double>(point.optima_high) - optima) / layout.y_top);
    const auto coverage = static_cast<double>(point.coverage);
    PutStep(record, coverage);
    PutStep(record, std::max(static_cast<double>(point.coverage_high) - coverage,
                             coverage - static_cast<double>(point.coverage_low)));
  }
  return record;
}

// Needier first; of two alike, the first read.
bool Needier(double need, size_t index, double other_need, size_t other_index) {
  return need != other_need ? need > other_need : index < other_index;
}

Html Files(size_t count) {
  return DigitsHtml(std::to_string(count)) + (count == 1 ? HtmlView(" file") : " files");
}

}  // namespace

ReportEntry MakeReportEntry(std::string file, ComparisonRow row, const SamplingCurve& curve,
                            const std::vector<CurvePoint>* computed) {
  ReportEntry entry;
  entry.file = std::move(file);
  entry.row = std::move(row);
  const int64_t n = entry.row.n;
  for (const int64_t m : CurveRestarts(n, PlotEnd(entry.row))) {
    const size_t at = entry.curve.size();
    // The points below n do not depend on the end.
    if (m < n && computed != nullptr && at < computed->size() && (*computed)[at].m == m) {
      entry.curve.push_back((*computed)[at]);
    } else {
      entry.curve.push_back(curve.At(m));
    }
  }
  OverviewCurve& overview = entry.overview;
  overview.file = entry.file;
  overview.chao1 = entry.row.richness.chao1.value_or(0);
  overview.points.emplace_back(0.0f, 0.0f);
  for (const CurvePoint& point : entry.curve) {
    if (point.m > n) break;
    overview.points.emplace_back(static_cast<float>(point.m), static_cast<float>(point.optima));
  }
  overview.observed = overview.points.size() - 1;
  // Every tenth of n up to 2n: the extrapolation is smooth.
  for (int64_t i = 1; i <= 10; ++i) {
    const int64_t m = n + (i * n + 5) / 10;
    if (static_cast<float>(m) <= overview.points.back().first) continue;
    overview.points.emplace_back(static_cast<float>(m), static_cast<float>(curve.Optima(m)));
  }
  return entry;
}

double RestartNeed(const ComparisonRow& row) {
  const Recommendation& r = row.verdict.recommendation;
  return r.conclusion == Conclusion::Enough ? 0 : r.unseen_share_high;
}

OverviewChoice ChooseOverview(const std::vector<OverviewCurve>& curves,
                              const std::vector<double>& needs, size_t most_others) {
  OverviewChoice choice;
  if (curves.size() <= OverviewNamed) {
    for (const OverviewCurve& curve : curves) choice.named.push_back(&curve);
    return choice;
  }
  std::vector<size_t> order(curves.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::partial_sort(order.begin(), order.begin() + OverviewNamed, order.end(),
                    [&](size_t a, size_t b) { return Needier(needs[a], a, needs[b], b); });
  std::vector<bool> named(curves.size(), false);
  for (size_t i = 0; i < OverviewNamed; ++i) {
    choice.named.push_back(&curves[order[i]]);
    named[order[i]] = true;
  }
  choice.other_count = curves.size() - OverviewNamed;
  const size_t every = (choice.other_count + most_others - 1) / std::max<size_t>(most_others, 1);
  size_t other = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    if (named[i]) continue;
    if (other++ % std::max<size_t>(every, 1) == 0) choice.others.push_back(&curves[i]);
  }
  return choice;
}

void ReportBuilder::Release() {
  const auto less_needy = [](const Detailed& a, const Detailed& b) {
    return Needier(a.need, a.index, b.need, b.index);
  };
  std::pop_heap(detailed_.begin(), detailed_.end(), less_needy);
  Detailed& out = detailed_.back();
  rows_[out.index].record = EscapeHtml(Record(out.entry));
  detailed_.pop_back();
}

void ReportBuilder::Add(ReportEntry entry) {
  const size_t index = rows_.size();
  const double need = RestartNeed(entry.row);
  const Recommendation& r = entry.row.verdict.recommendation;
  ++counts_[static_cast<int>(r.conclusion)];
  // The furthest from enough: the largest bound on the unseen share of
  // the landing chance.
  if (r.conclusion != Conclusion::Enough &&
      (!neediest_ || r.unseen_share_high > neediest_unseen_)) {
    neediest_ = index;
    neediest_unseen_ = r.unseen_share_high;
    neediest_text_ = "<a href=\"#" + Anchor(index) + "\">" + EscapeHtml(entry.file) + "</a>. " +
                     VerdictSentence(entry.row);
  }
  rows_.push_back({VerdictCells(entry, index), Html()});
  overview_.push_back(std::move(entry.overview));
  needs_.push_back(need);
  // The heap's top is the least needy of those kept; a file needier than
  // it takes its place once InlineFiles are kept.
  const auto less_needy = [](const Detailed& a, const Detailed& b) {
    return Needier(a.need, a.index, b.need, b.index);
  };
  if (detailed_.size() == InlineFiles &&
      !Needier(need, index, detailed_.front().need, detailed_.front().index)) {
    rows_[index].record = EscapeHtml(Record(entry));
    return;
  }
  detailed_.push_back({index, need, std::move(entry)});
  std::push_heap(detailed_.begin(), detailed_.end(), less_needy);
  if (detailed_.size() > InlineFiles) Release();
}

std::optional<Failure> ReportBuilder::Write(const PieceWriter& write) const {
  const size_t files = rows_.size();
  const bool all_drawn = files <= InlineFiles;
  std::vector<const Detailed*> drawn;
  for (const Detailed& kept : detailed_) drawn.push_back(&kept);
  std::sort(drawn.begin(), drawn.end(),
            [](const Detailed* a, const Detailed* b) { return a->index < b->index; });

  Html html(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>frq-compare: have I restarted enough?</title>\n<style>\n");
  // compare/report.css, as it stands, and the plots' styles: neither holds
  // a '<', so nothing in them can end the element.
  html += ReportCss;
  html += SvgStyleSheet();
  html +=
      "</style>\n</head>\n<body>\n<h1>Have I restarted enough, and how many optima are "
      "there?</h1>\n";

  // The summary.
  const size_t enough = counts_[static_cast<int>(Conclusion::Enough)];
  const size_t more = counts_[static_cast<int>(Conclusion::RestartMore)];
  const size_t unknown = counts_[static_cast<int>(Conclusion::LowerBoundOnly)];
  const auto verb = [](size_t count, HtmlView one, HtmlView many) {
    return Html(count == 1 ? one : many);
  };
  html += "<p class=\"summary\">" + Files(files) + " read. ";
  html += "<strong>" + Files(enough) + "</strong> " + verb(enough, "has", "have") +
          " enough restarts; <strong>" + Files(more) + "</strong> " + verb(more, "needs", "need") +
          " more";
  if (unknown > 0) {
    html += "; for <strong>" + Files(unknown) +
            "</strong> the restarts so far give only a lower bound on the number of optima";
  }
  html += ".</p>\n";
  if (neediest_) html += "<p>Furthest from enough: " + neediest_text_ + "</p>\n";
  html +=
      "<p class=\"how\">A file has enough restarts when its 95% interval of the number of "
      "optima says that at most 5% of them can remain unseen, and a 95% bound on the share of "
      "the landing chance that belongs to optima not seen is at most 0.1%. The interval joins "
      "Chao1's with those of the mixed-Poisson models that fit the counts; where the restarts "
      "cannot bound the number from above, only a lower bound is given. The restarts to add "
      "run from the extrapolated sampling curve's (a floor: on uneven basins it falls short) "
      "to those the least favourable basins inside the interval need. Every estimate's accuracy "
      "on landscapes of known size is in the accuracy study (doc/accuracy.md). Click a "
      "column's name to sort; click a file to see its curves.</p>\n";

  // The overview.
  const OverviewChoice choice = ChooseOverview(overview_, needs_, ReportOverviewOthers);
  html +=
      "<h2 id=\"overview\">All files</h2>\n<p class=\"how\">Left: each file's expected number "
      "of distinct optima against restarts, to twice its restarts; right: the same as a "
      "share of its Chao1 against restarts per Chao1 optimum, beside equal basins.";
  if (files > OverviewNamed) {
    html += " In colour, the " + DigitsHtml(std::to_string(OverviewNamed)) +
            " files that most need restarts, neediest first; the others in grey.";
  }
  html += "</p>\n<div class=\"plots\">\n";
  html += OverviewPlot(choice.named, choice.others, choice.other_count, false);
  html += OverviewPlot(choice.named, choice.others, choice.other_count, true);
  html += "</div>\n";

  // The verdicts, every file.
  html += "<h2 id=\"verdicts\">Verdicts</h2>\n";
  html += VerdictHead;
  if (auto failure = write(html.Markup())) return failure;
  Html rows;
  for (size_t i = 0; i < files; ++i) {
    rows += "<tr>";
    rows += rows_[i].cells;
    rows += "</tr>\n";
    if (rows.Markup().size() > (1 << 20)) {
      if (auto failure = write(rows.Markup())) return failure;
      rows = Html();
    }
  }
  rows += "</tbody></table></div>\n";
  if (auto failure = write(rows.Markup())) return failure;

  // The estimates of the files drawn.
  html = Html("<h2 id=\"estimates\">Estimates</h2>\n");
  if (!all_drawn) {
    html += "<p class=\"how\">The " + DigitsHtml(std::to_string(drawn.size())) +
            " files drawn in full below; the CSV has every file's estimates.</p>\n";
  }
  html += EstimatesHead();
  for (const Detailed* kept : drawn) html += EstimatesRow(kept->entry, kept->index);
  html += "</tbody></table></div>\n";
  html += "<h2 id=\"curves\">Sampling curves</h2>\n";
  html +=
      "<p class=\"how\">Left: the expected number of distinct optima after m restarts, "
      "interpolated below the restarts made (solid) and extrapolated beyond (dashed), in "
      "its 95% band. Middle: each estimator's value and 95% interval on the same scale. Right: "
      "the sample coverage in its 95% band, the dotted line at 99%. The axes reach the "
      "suggested effort, or say that it lies beyond.";
  if (!all_drawn) {
    html += " Drawn here: the " + DigitsHtml(std::to_string(drawn.size())) +
            " files that most need restarts; the section of any other file is drawn when its "
            "name is clicked in the table of verdicts.";
  }
  html += "</p>\n";
  if (auto failure = write(html.Markup())) return failure;
  for (const Detailed* kept : drawn) {
    if (auto failure = write(Section(kept->entry, kept->index).Markup())) return failure;
  }
  html = Html();
  if (!all_drawn) {
    html += "<h2 id=\"opened\">Other files, as opened</h2>\n<div id=\"opened-files\"></div>\n";
    if (auto failure = write(html.Markup())) return failure;
    // The numbers of the files drawn on demand, a line each, "fN RECORD":
    // text the parser passes over whole (as attributes of the table's rows,
    // the same numbers doubled the time a browser takes to load the page).
    html = Html("<script type=\"text/plain\" id=\"records\">\n");
    for (size_t i = 0; i < files; ++i) {
      if (rows_[i].record.Markup().empty()) continue;
      html += Anchor(i) + " " + rows_[i].record + "\n";
      if (html.Markup().size() > (1 << 20)) {
        if (auto failure = write(html.Markup())) return failure;
        html = Html();
      }
    }
    html += "</script>\n";
  }
  // compare/report.js, as it stands: it sorts a table by the column whose
  // header is clicked (or given Enter), numbers by their data-v value, NA
  // last, text by its letters, and draws the section of a file that is
  // opened; it holds no '<', so that no reader of the page can take a part
  // of it for a tag.
  html += "<script>\n";
  html += ReportScript;
  html += "</script>\n</body>\n</html>\n";
  return write(html.Markup());
}

std::string ReportHtml(const std::vector<ReportEntry>& entries) {
  ReportBuilder builder;
  for (const ReportEntry& entry : entries) builder.Add(entry);
  std::string page;
  const std::optional<Failure> failure = builder.Write([&](std::string_view piece) {
    page += piece;
    return std::optional<Failure>();
  });
  (void)failure;  // appending to a string cannot fail
  return page;
}

}  // namespace frq
