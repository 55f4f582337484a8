// The HTML report of frq-compare --report: one page that needs nothing
// beyond itself (no network, no file, no font or script from elsewhere),
// answering at its top whether each file has enough restarts, then every
// file's sampling curve in one overview, the table of verdicts, the table
// of estimates, and each file's curves drawn as SVG (compare/report_plots.h),
// in the words of compare/report_text.h.
//
// A page of many files stays small: up to InlineFiles files, every file is
// drawn in the page; beyond, the InlineFiles files that most need restarts
// are, and each other file's row of the verdict table carries the numbers
// from which the page's script draws its section when it is opened
// (compare/report.js). The builder keeps what it needs as the files come,
// not their curves, and writes the page piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compare/comparison.h"
#include "compare/html.h"
#include "estimators/sampling_curve.h"
#include "system/failure.h"

namespace frq {

// One file's sampling curve in the overview: (m, k_m) from m = 0 through n
// to 2n, and the Chao1 the scaled overview divides both by.
struct OverviewCurve {
  std::string file;  // as in the CSV
  double chao1 = 0;
  std::vector<std::pair<float, float>> points;
  size_t observed = 0;  // the index of the point at n
};

struct ReportEntry {
  std::string file;  // as in the CSV
  ComparisonRow row;
  std::vector<CurvePoint> curve;  // at CurveRestarts(n, PlotEnd(row))
  OverviewCurve overview;
};

// The entry of a file: its curve to the end its plots reach, and its
// overview curve. `computed`, when given, holds points of the same curve at
// CurveRestarts(n, any end), whose points below n are taken as they are.
ReportEntry MakeReportEntry(std::string file, ComparisonRow row, const SamplingCurve& curve,
                            const std::vector<CurvePoint>* computed = nullptr);

// Files drawn in full in the page, at most.
inline constexpr size_t InlineFiles = 200;

// Files named in an overview, at most (the colours of compare/svg.h).
inline constexpr size_t OverviewNamed = 12;

// How far a file is from enough restarts, for choosing the files drawn in
// full and named in the overview: infinite when the need cannot be told,
// else the larger of the two efforts (0 when enough).
double RestartNeed(const ComparisonRow& row);

// The curves an overview names and draws in grey: every file when there
// are at most OverviewNamed, in the order read; else the OverviewNamed
// that most need restarts (the first read on a tie), neediest first, and
// the others in grey, every one up to `most_others`, else every j-th in
// the order read so that at most `most_others` are drawn.
struct OverviewChoice {
  std::vector<const OverviewCurve*> named;
  std::vector<const OverviewCurve*> others;
  size_t other_count = 0;
};
OverviewChoice ChooseOverview(const std::vector<OverviewCurve>& curves,
                              const std::vector<double>& needs, size_t most_others);

// The page, built as the files come.
class ReportBuilder {
 public:
  // The next file, in the order read.
  void Add(ReportEntry entry);

  // Writes the page, one piece at a time, through `write`; a failure it
  // returns ends the writing and is returned.
  using PieceWriter = std::function<std::optional<Failure>(std::string_view)>;
  [[nodiscard]] std::optional<Failure> Write(const PieceWriter& write) const;

 private:
  struct Detailed {
    size_t index;
    double need;
    ReportEntry entry;
  };
  // What the page keeps of a file it does not draw: its verdict row's cells
  // and the numbers the script draws it from (none when drawn in full).
  struct Row {
    Html cells;
    Html record;
  };
  // Moves the least needy of `detailed_` out, its drawing left to the
  // script.
  void Release();

  std::vector<Detailed> detailed_;  // a heap, the least needy on top
  std::vector<Row> rows_;
  std::vector<OverviewCurve> overview_;
  std::vector<double> needs_;
  size_t counts_[3] = {0, 0, 0};    // by Conclusion
  std::optional<size_t> neediest_;  // the largest unseen share bound, the first read on a tie
  double neediest_unseen_ = 0;
  Html neediest_text_;  // its link and sentence
};

// The page of `entries`, whole.
std::string ReportHtml(const std::vector<ReportEntry>& entries);

}  // namespace frq
