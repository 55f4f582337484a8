#include "compare/compare_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "compare/command_line.h"
#include "compare/comparison.h"
#include "compare/curves.h"
#include "compare/report.h"
#include "compare/text.h"
#include "input/frequency_file.h"
#include "system/descriptors.h"
#include "system/guarded_output.h"
#include "system/input_file.h"
#include "system/listing.h"
#include "system/printable_name.h"

namespace frq {

namespace {

constexpr std::string_view Program = "frq-compare";

// What a file the reader refuses without a message of its own gets.
constexpr std::string_view FormatMessage =
    "The data do not follow the input format (see file manual.txt).";

// One line on standard error. Nothing is left to report a failed write of
// it, so the run goes on as if it had been written.
void Complain(std::string_view subject, std::string_view reason) {
  std::string line(Program);
  line += ": ";
  line += subject;
  line += ": ";
  line += reason;
  line += '\n';
  (void)WriteAll(2, line);
}

// "frq-compare: NAME: reason"; a lock that another program holds says so.
void Complain(const Failure& failure) {
  if (failure.attempt == Attempt::WriteStandardOutput) {
    Complain("standard output", ReasonText(failure));
    return;
  }
  const std::string reason = failure.attempt == Attempt::LockInput
                                 ? "cannot lock: " + ReasonText(failure)
                                 : ReasonText(failure);
  Complain(PrintableName(failure.path), reason);
}

// The CSV's way out: the -o file when there is one, else standard output.
class Destination {
 public:
  explicit Destination(ReplacingOutput* file) : file_(file) {}
  [[nodiscard]] std::optional<Failure> Write(std::string_view bytes) {
    if (file_ != nullptr) return file_->Write(bytes);
    if (const int error = WriteAll(1, bytes)) {
      return Failure{Attempt::WriteStandardOutput, {}, error};
    }
    return std::nullopt;
  }

 private:
  ReplacingOutput* file_;
};

// Reads `name` into `table` with the locks and rules of frq-estimate; a
// file that cannot be opened or is refused gets its line on standard error.
bool ReadTable(const std::string& name, FrequencyTable& table) {
  FileDescriptor file;
  if (const std::optional<Failure> failure = OpenFrequencyFile(name, file)) {
    Complain(*failure);
    return false;
  }
  FileSource source(file.get());
  const ReadOutcome outcome = ReadFrequencyFile(source, table);
  if (!outcome.valid) {
    Complain(PrintableName(name), outcome.message.empty() ? FormatMessage : outcome.message);
    return false;
  }
  return true;
}

// The names of the ".frq" entries of `directory`, sorted by their bytes.
[[nodiscard]] std::optional<Failure> SortedFrqEntries(const std::string& directory,
                                                      std::vector<std::string>& names) {
  FrqListing listing;
  if (auto failure = listing.Open(directory)) return failure;
  names.clear();
  for (;;) {
    std::optional<std::string> name;
    if (auto failure = listing.Next(name)) return failure;
    if (!name) break;
    names.push_back(std::move(*name));
  }
  // std::string compares its bytes as unsigned char.
  std::sort(names.begin(), names.end());
  return std::nullopt;
}

// Where each valid file's results go: its CSV row always, its curve to
// --curves and its entry to the report when they are asked for.
struct Sinks {
  Destination& csv;
  ReplacingOutput* curves = nullptr;
  std::vector<ReportEntry>* report = nullptr;
  std::optional<int64_t> curves_end;  // else 2n for each file
};

// The results of the file `name`, when the reader accepts it; `refused` is
// set when it gives none. A failure of an output is returned.
[[nodiscard]] std::optional<Failure> WriteRow(const std::string& name, FrequencyTable& table,
                                              const Sinks& sinks, bool& refused) {
  if (!ReadTable(name, table)) {
    refused = true;
    return std::nullopt;
  }
  const SamplingCurve curve(CountsOf(table));
  ComparisonRow row = CompareEstimates(table, curve);
  if (auto failure = sinks.csv.Write(CsvRow(name, row))) return failure;
  if (sinks.curves == nullptr && sinks.report == nullptr) return std::nullopt;
  std::vector<CurvePoint> points = curve.Points(sinks.curves_end.value_or(2 * int64_t{table.n}));
  if (sinks.curves != nullptr) {
    if (auto failure = sinks.curves->Write(CurvesCsvRows(name, points))) return failure;
  }
  if (sinks.report != nullptr) sinks.report->push_back({name, std::move(row), std::move(points)});
  return std::nullopt;
}

// The results of every file the paths name. `refused` is set when a file
// gave no row; a failure of an output ends the walk and is returned.
[[nodiscard]] std::optional<Failure> WriteRows(const std::vector<std::string>& paths,
                                               const Sinks& sinks, bool& refused) {
  const auto table = std::make_unique<FrequencyTable>();
  // No path: the working directory, its entries named bare.
  const bool working_directory = paths.empty();
  for (const std::string& path : working_directory ? std::vector<std::string>{"."} : paths) {
    if (!working_directory && !IsDirectory(path)) {
      if (auto failure = WriteRow(path, *table, sinks, refused)) return failure;
      continue;
    }
    std::vector<std::string> names;
    if (const std::optional<Failure> failure = SortedFrqEntries(path, names)) {
      Complain(*failure);
      refused = true;
      continue;
    }
    for (const std::string& name : names) {
      const std::string shown = working_directory ? name : JoinPath(path, name);
      if (auto failure = WriteRow(shown, *table, sinks, refused)) return failure;
    }
  }
  return std::nullopt;
}

// Writes `text` to standard output for --help and --version.
int Print(std::string_view text) {
  if (const int error = WriteAll(1, text)) {
    Complain("standard output", ErrorText(error));
    return 1;
  }
  return 0;
}

}  // namespace

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

int RunCompare(const std::vector<std::string>& arguments, std::string_view version) {
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    case CompareAction::Help:
      return Print(HelpText());
    case CompareAction::Version:
      return Print(std::string(Program) + " " + std::string(version) + "\n");
    case CompareAction::UsageError:
      (void)WriteAll(2, std::string(Program) + ": " + PrintableName(line.error) + "\n" +
                            std::string(UsageText()) + "Try '" + std::string(Program) +
                            " --help' for more information.\n");
      return 2;
    case CompareAction::Run:
      break;
  }

  // Every output file is created before any file is read, so that one
  // that cannot be written ends the run at once.
  ReplacingOutput output;
  ReplacingOutput curves_output;
  ReplacingOutput report_output;
  const std::pair<const std::optional<std::string>*, ReplacingOutput*> files[] = {
      {&line.output, &output}, {&line.curves, &curves_output}, {&line.report, &report_output}};
  for (const auto& [path, file] : files) {
    if (!*path) continue;
    if (const std::optional<Failure> failure = file->Create(**path)) {
      Complain(*failure);
      return 1;  // the temporary files made so far go with their objects
    }
  }
  Destination destination(line.output ? &output : nullptr);
  std::vector<ReportEntry> report;
  const Sinks sinks{destination, line.curves ? &curves_output : nullptr,
                    line.report ? &report : nullptr, line.curves_end};
  bool refused = false;
  std::optional<Failure> failure = destination.Write(CsvHeader());
  if (!failure && line.curves) failure = curves_output.Write(CurvesCsvHeader());
  if (!failure) failure = WriteRows(line.paths, sinks, refused);
  if (!failure && line.report) failure = report_output.Write(ReportHtml(report));
  for (const auto& [path, file] : files) {
    if (!failure && *path) failure = file->Commit();
  }
  if (failure) {
    Complain(*failure);
    return 1;  // the temporary files go with their objects
  }
  return refused ? 1 : 0;
}

}  // namespace frq
