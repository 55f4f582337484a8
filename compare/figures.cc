/*
 * Turns a run's input paths into unique, filesystem-friendly stems and writes each file's three
 * standalone SVG figures, plus two overview figures, into one output directory. FigureSet must be
 * used in order. Create opens the directory, computes stems_ by plan step and guards every name it
 * will write. Add, once per read file, writes that file's figures and saves its overview curve and
 * restart need. Finish draws the overviews from everything Add saved.
 */
#include "compare/figures.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <set>
#include <string>

#include "compare/report_plots.h"
#include "compare/svg.h"

namespace frq {

namespace {

// The cap applies before any "-2" suffix, so a deduplicated stem can reach 102 bytes or more.
constexpr size_t MostStemBytes = 100;

// The directories of `path`: the parts before its last slash.
std::vector<std::string_view> Directories(std::string_view path) {
  // For example, "runs/k10/a.frq" gives {"runs", "k10"}, and a leading '/' gives an empty first
  // part.
  std::vector<std::string_view> parts;
  for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
    parts.push_back(path.substr(0, slash));
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// `path` after its first `drop` directories, "stdin" for "-", without a
// last ".frq", made safe.
std::string Stem(const std::string& path, size_t drop) {
  if (path == "-") return "stdin";
  std::string_view rest = path;
  // The drop count never exceeds this path's number of slashes, because shared is the common
  // directory count of all paths. So find always meets a slash here.
  for (size_t i = 0; i < drop; ++i) rest.remove_prefix(rest.find('/') + 1);
  // The size must exceed 4, so a bare ".frq" is kept; "d/.frq" becomes "_frq" rather than an empty
  // stem.
  if (rest.size() > 4) {
    const std::string_view end = rest.substr(rest.size() - 4);
    // OR-ing with 0x20 lowers the ASCII letters, so ".FRQ" and ".Frq" are stripped as well.
    if (end[0] == '.' && (end[1] | 0x20) == 'f' && (end[2] | 0x20) == 'r' &&
        (end[3] | 0x20) == 'q') {
      rest.remove_suffix(4);
    }
  }
  std::string stem;
  // The cap counts bytes, and each byte of a multibyte character becomes its own '_'.
  for (const char ch : rest.substr(0, MostStemBytes)) {
    const bool kept = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '+' || ch == '-';
    stem += kept ? ch : '_';
  }
  if (stem.empty()) return "_";
  // Replacing a leading '.' or '-' keeps the figure from being a hidden file or looking like an
  // option.
  if (stem[0] == '.' || stem[0] == '-') stem[0] = '_';
  return stem;
}

// Lowers ASCII only; the result is used just as the key for the case-blind uniqueness check.
std::string Lower(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

// Curves drawn in grey in the overview figures: every file's.
constexpr size_t FigureOverviewOthers = std::numeric_limits<size_t>::max() / 2;

}  // namespace

std::vector<std::string> FigureStems(const std::vector<std::string>& files) {
  // The directories every path shares, whole.
  // Standard input, named "-", has no directory to share.
  size_t shared = 0;
  // The first path that is not standard input sets the candidate directories. Each later path then
  // cuts shared down to the length of its common prefix with them. For example, "runs/a/x.frq" and
  // "runs/b/x.frq" share 1 directory, which gives "a_x" and "b_x".
  const auto path =
      std::find_if(files.begin(), files.end(), [](const std::string& file) { return file != "-"; });
  if (path != files.end()) {
    const std::vector<std::string_view> first = Directories(*path);
    shared = first.size();
    for (const std::string& file : files) {
      if (file == "-") continue;
      const std::vector<std::string_view> parts = Directories(file);
      size_t same = 0;
      while (same < std::min(shared, parts.size()) && parts[same] == first[same]) ++same;
      shared = same;
    }
  }
  std::vector<std::string> stems;
  std::set<std::string> taken;  // in lower case
  for (const std::string& file : files) {
    const std::string stem = Stem(file, file == "-" ? 0 : shared);
    std::string unique = stem;
    // Each retry appends the count to the original stem, not to the previous try. So after "a" and
    // "A-2", the file "a-2" becomes "a-2-2".
    for (int count = 2; !taken.insert(Lower(unique)).second; ++count) {
      unique = stem + "-" + std::to_string(count);
    }
    stems.push_back(std::move(unique));
  }
  return stems;
}

std::array<std::string, 3> FigureNames(const std::string& stem) {
  // The order must match FileFigures, because Add pairs the two arrays by index.
  return {stem + ".sampling.svg", stem + ".estimates.svg", stem + ".coverage.svg"};
}

std::array<std::string, 3> FileFigures(const ReportEntry& entry) {
  return {SamplingPlot(entry, SvgStyle::Standalone).Markup(),
          EstimatesPlot(entry, SvgStyle::Standalone).Markup(),
          CoveragePlot(entry, SvgStyle::Standalone).Markup()};
}

std::optional<Failure> FigureSet::Create(const std::string& directory, const InputPlan& plan) {
  // Every name is checked against the run's inputs before any figure is written, so a clash fails
  // the run before any file is read.
  if (auto failure = directory_.Create(directory)) return failure;
  std::vector<std::string> files;
  for (const InputPlan::Step& step : plan.steps) files.push_back(step.file);
  // stems_ is indexed by plan step, so Add's step must be a step of this same plan.
  stems_ = FigureStems(files);
  for (const std::string_view name : {OverviewFigure, ScaledOverviewFigure}) {
    if (auto failure = directory_.Guard(std::string(name), plan.inputs)) return failure;
  }
  for (const std::string& stem : stems_) {
    for (const std::string& name : FigureNames(stem)) {
      if (auto failure = directory_.Guard(name, plan.inputs)) return failure;
    }
  }
  return std::nullopt;
}

std::optional<Failure> FigureSet::Add(size_t step, const ReportEntry& entry) {
  const std::array<std::string, 3> names = FigureNames(stems_[step]);
  const std::array<std::string, 3> figures = FileFigures(entry);
  for (size_t i = 0; i < names.size(); ++i) {
    // The first failing write returns at once, and this entry then never reaches overview_ or
    // needs_.
    if (auto failure = directory_.Write(names[i], figures[i])) return failure;
  }
  // These two vectors grow in the order Add is called and stay parallel; Finish passes both to
  // ChooseOverview.
  overview_.push_back(entry.overview);
  needs_.push_back(RestartNeed(entry.row));
  return std::nullopt;
}

std::optional<Failure> FigureSet::Finish() {
  const OverviewChoice choice = ChooseOverview(overview_, needs_, FigureOverviewOthers);
  // The same choice is drawn twice, first unscaled as overview.svg, then scaled as
  // overview-scaled.svg.
  for (const bool scaled : {false, true}) {
    const Html figure =
        OverviewPlot(choice.named, choice.others, choice.other_count, scaled, SvgStyle::Standalone);
    const std::string_view name = scaled ? ScaledOverviewFigure : OverviewFigure;
    if (auto failure = directory_.Write(std::string(name), figure.Markup())) return failure;
  }
  return std::nullopt;
}

}  // namespace frq
