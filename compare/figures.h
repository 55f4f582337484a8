// The figures of frq-compare --figures DIR: for each file, its sampling
// curve, its estimates and its coverage curve as standalone SVG files
// (compare/report_plots.h in SvgStyle::Standalone: they render the same
// in a browser, in rsvg-convert and in a paper), and overview.svg and
// overview-scaled.svg of every file's sampling curve; all written into DIR
// as one set (system/output_directory.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/report.h"
#include "system/failure.h"
#include "system/output_directory.h"
#include "system/run_inputs.h"

namespace frq {

// The stems of the figure files of a run's files, in the order read, each
// made from the file's path as the run names it: the directories every
// path shares dropped (a folder's files keep their bare names), a last
// ".frq" in any letter case dropped, "-" (standard input) as "stdin";
// every byte but the letters and digits of ASCII, '.', '_', '+' and '-' as
// '_' (a '/' too), a leading '.' or '-' as '_', at most 100 bytes; and a
// stem met before, in any letter case (a file system may not tell "A"
// from "a"), given "-2", "-3", ... until it is new.
std::vector<std::string> FigureStems(const std::vector<std::string>& files);

// The names of a file's figures: STEM.sampling.svg, STEM.estimates.svg
// and STEM.coverage.svg.
std::array<std::string, 3> FigureNames(const std::string& stem);

// The figures of the whole run.
inline constexpr std::string_view OverviewFigure = "overview.svg";
inline constexpr std::string_view ScaledOverviewFigure = "overview-scaled.svg";

// A file's three figures, in the order of FigureNames.
std::array<std::string, 3> FileFigures(const ReportEntry& entry);

// The figures of a run, written into DIR as they come.
class FigureSet {
 public:
  // Opens or makes DIR and refuses, before anything is read, every figure
  // name of the files of `plan` that DIR cannot take (a directory, or an
  // input of the run, in its place).
  [[nodiscard]] std::optional<Failure> Create(const std::string& directory, const InputPlan& plan);
  // The figures of the file of the plan's step `step`.
  [[nodiscard]] std::optional<Failure> Add(size_t step, const ReportEntry& entry);
  // The overviews, after the last file.
  [[nodiscard]] std::optional<Failure> Finish();

  OutputDirectory& Directory() { return directory_; }

 private:
  OutputDirectory directory_;
  std::vector<std::string> stems_;  // by step
  std::vector<OverviewCurve> overview_;
  std::vector<double> needs_;
};

}  // namespace frq
