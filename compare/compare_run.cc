#include "compare/compare_run.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "compare/command_line.h"
#include "compare/comparison.h"
#include "compare/curves.h"
#include "compare/figures.h"
#include "compare/report.h"
#include "compare/text.h"
#include "input/frequency_file.h"
#include "system/descriptors.h"
#include "system/destination.h"
#include "system/guarded_output.h"
#include "system/input_file.h"
#include "system/output_path.h"
#include "system/output_set.h"
#include "system/printable_name.h"
#include "system/program_messages.h"
#include "system/run_inputs.h"

namespace frq {

namespace {

constexpr std::string_view Program = "frq-compare";

// What a file the reader refuses without a message of its own gets.
constexpr std::string_view FormatMessage =
    "The data do not follow the input format (see file manual.txt).";

void Complain(std::string_view subject, std::string_view reason) {
  frq::Complain(Program, subject, reason);
}

// An output as messages name it: "standard output" for "-", else its path
// made printable.
std::string OutputName(const std::string& path) {
  return path == "-" ? "standard output" : PrintableName(path);
}

// "frq-compare: NAME: reason", the reason in the program's own words where
// the failure is its own.
void Complain(const Failure& failure) {
  switch (failure.attempt) {
    case Attempt::WriteStandardOutput:
      Complain("standard output", ReasonText(failure));
      return;
    default:
      break;
  }
  std::string reason = ReasonText(failure);
  if (failure.attempt == Attempt::LockInput || failure.attempt == Attempt::LockOutput) {
    reason = "cannot lock: " + reason;
  } else if (failure.refusal == Refusal::FrequencyFile && !failure.other.empty()) {
    reason = "not replaced: it is the frequency file " + PrintableName(failure.other);
  } else if (failure.refusal == Refusal::FrequencyFileName) {
    reason = "not written: " + reason;
  } else if (failure.attempt == Attempt::GuardOutput || failure.refusal == Refusal::OwnerNotKept) {
    reason = "not replaced: " + reason;
  }
  const bool output =
      failure.attempt != Attempt::OpenInput && failure.attempt != Attempt::LockInput &&
      failure.attempt != Attempt::ReadInput && failure.attempt != Attempt::ListDirectory;
  Complain(output ? OutputName(failure.path) : PrintableName(failure.path), reason);
}

// Why the reader refused a file, in frq-compare's words where they say
// more than the reader's.
std::string RefusalReason(const ReadOutcome& outcome) {
  if (!outcome.restarts_beyond_range.empty()) {
    static_assert(WideReadLimit.max_restarts == 2147483647);
    return "The number of restarts " + outcome.restarts_beyond_range +
           " is beyond 2147483647, the most frq-compare reads.";
  }
  return std::string(outcome.message.empty() ? FormatMessage : outcome.message);
}

// Reads the step's file (standard input for "-") into `record` with the
// locks and rules of frq-estimate, under the reader's wide limit; a file
// that cannot be opened or is refused gets its line on standard error.
bool ReadRecord(const InputPlan::Step& step, FrequencyClasses& record, ReadFlags& flags) {
  FileDescriptor file;
  struct stat status;
  if (const std::optional<Failure> failure = step.standard_input
                                                 ? OpenStandardInput(file, &status)
                                                 : OpenFrequencyFile(step.file, file, &status)) {
    Complain(*failure);
    return false;
  }
  FileSource source(file.get(), &status);
  const ReadOutcome outcome = ReadFrequencyClasses(source, WideReadLimit, record);
  if (!outcome.valid) {
    Complain(PrintableName(step.file), RefusalReason(outcome));
    return false;
  }
  flags = outcome.flags;
  return true;
}

// Where each valid file's results go: its CSV row always, its curve to
// --curves and its entry to the report when they are asked for.
struct Sinks {
  Destination& csv;
  bool printable_csv_names = false;  // the CSV is shown on a terminal
  ReplacingOutput* curves = nullptr;
  ReportBuilder* report = nullptr;
  FigureSet* figures = nullptr;
  std::optional<int64_t> curves_end;  // else 2n for each file
};

// The results of every file of the plan; `refused` is set when a file gave
// no row. A failure of an output ends the walk and is returned. On a
// terminal, names in the CSV and the curves are shown as the console shows
// them; elsewhere as they are (CSV quoting keeps every name whole).
[[nodiscard]] std::optional<Failure> WriteRows(const InputPlan& plan, const Sinks& sinks,
                                               bool& refused) {
  // What every row reuses: the record, and the table the plug-in is
  // computed on.
  FrequencyClasses record;
  const auto table = std::make_unique<FrequencyTable>();
  for (size_t index = 0; index < plan.steps.size(); ++index) {
    const InputPlan::Step& step = plan.steps[index];
    if (step.failure) {
      Complain(*step.failure);
      refused = true;
      continue;
    }
    ReadFlags flags;
    if (!ReadRecord(step, record, flags)) {
      refused = true;
      continue;
    }
    const SamplingCurve curve(record);
    ComparisonRow row = CompareEstimates(record, flags, *table, curve);
    const std::string shown = sinks.printable_csv_names ? PrintableName(step.file) : step.file;
    if (auto failure = sinks.csv.Write(CsvRow(shown, row))) return failure;
    std::vector<CurvePoint> points;
    if (sinks.curves != nullptr) {
      points = curve.Points(sinks.curves_end.value_or(2 * int64_t{record.n}));
      const std::string name = sinks.curves->OnTerminal() ? PrintableName(step.file) : step.file;
      if (auto failure = sinks.curves->Write(CurvesCsvRows(name, points))) return failure;
    }
    if (sinks.report == nullptr && sinks.figures == nullptr) continue;
    // The curve to the end its plots reach, its points below n those of the
    // curves CSV when written.
    ReportEntry entry = MakeReportEntry(step.file, std::move(row), curve,
                                        sinks.curves != nullptr ? &points : nullptr);
    if (sinks.figures != nullptr) {
      if (auto failure = sinks.figures->Add(index, entry)) return failure;
    }
    if (sinks.report != nullptr) sinks.report->Add(std::move(entry));
  }
  return std::nullopt;
}

// One output the command line names: its option, its FILE ("-" for
// standard output) and the guarded output that writes it.
struct NamedOutput {
  const char* option;
  const std::string& path;
  ReplacingOutput& file;
  bool existed = false;  // a file that was there when the output was created
};

// Two outputs that name one file, however spelt (or an output in the file
// of standard output, where the CSV goes without -o, or a file that is the
// directory of the figures) would leave only the one put in place last: a
// usage error, before anything is read. An output whose file cannot be
// told cannot be made either: it ends the run.
std::optional<int> RefuseSharedFiles(const std::vector<NamedOutput>& outputs, bool csv_on_stdout,
                                     const std::optional<std::string>& figures) {
  struct Known {
    const char* option;  // none: the CSV on standard output
    const std::string* path;
    OutputIdentity identity;
  };
  std::vector<Known> known;
  std::optional<Failure> unknown;
  const std::string standard_output = "-";
  if (csv_on_stdout) {
    OutputIdentity identity;
    if (!IdentifyDescriptor(1, standard_output, identity)) {
      known.push_back({nullptr, &standard_output, std::move(identity)});
    }
  }
  for (const NamedOutput& output : outputs) {
    OutputIdentity identity;
    std::optional<Failure> failure = output.path == "-"
                                         ? IdentifyDescriptor(1, output.path, identity)
                                         : IdentifyOutput(output.path, identity);
    if (failure) {
      if (!unknown) unknown = std::move(failure);
      continue;
    }
    known.push_back({output.option, &output.path, std::move(identity)});
  }
  if (figures) {
    OutputIdentity identity;
    if (std::optional<Failure> failure = IdentifyOutput(*figures, identity)) {
      if (!unknown) unknown = std::move(failure);
    } else {
      known.push_back({"--figures", &*figures, std::move(identity)});
    }
  }
  for (size_t a = 0; a < known.size(); ++a) {
    for (size_t b = a + 1; b < known.size(); ++b) {
      if (known[a].identity != known[b].identity) continue;
      const std::string error =
          known[a].option == nullptr
              ? std::string("option '") + known[b].option + "' names the file of standard " +
                    "output, where the CSV goes without '-o'"
              : std::string("options '") + known[a].option + "' and '" + known[b].option +
                    "' name one file: " + OutputName(*known[a].path) + " and " +
                    OutputName(*known[b].path);
      return ReportUsageError(Program, error, UsageText());
    }
  }
  if (unknown) {
    Complain(*unknown);
    return 1;
  }
  return std::nullopt;
}

// What became of an output, as its line says it: `existed` tells a file
// replaced from one made.
std::string_view FateText(OutputFate fate, bool existed) {
  switch (fate) {
    case OutputFate::Replaced:
      return existed ? "replaced" : "written";
    case OutputFate::LeftAsItWas:
      return existed ? "left as it was" : "not written";
    case OutputFate::Written:
      return "written";
    case OutputFate::NotWritten:
    case OutputFate::Failed:
      break;
  }
  return "not written";
}

// What each output is when the run ends before any is put in place; the
// one that failed, if it is one of them, as such.
std::vector<OutputFate> Unchanged(const std::vector<NamedOutput>& outputs,
                                  const Failure* failure = nullptr) {
  std::vector<OutputFate> fates;
  for (const NamedOutput& named : outputs) {
    const bool failed = failure != nullptr && failure->attempt != Attempt::WriteStandardOutput &&
                        named.path == failure->path;
    fates.push_back(failed                     ? OutputFate::Failed
                    : named.file.WrittenInto() ? OutputFate::NotWritten
                                               : OutputFate::LeftAsItWas);
  }
  return fates;
}

// One line for each output but the one that failed: what became of it, and
// `why` when it is not the failure just reported.
void SayWhatBecameOfEach(const std::vector<NamedOutput>& outputs,
                         const std::vector<OutputFate>& fates, std::string_view why = {}) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (fates[i] == OutputFate::Failed) continue;
    std::string text(FateText(fates[i], outputs[i].existed));
    if (!why.empty()) text.append(": ").append(why);
    Complain(OutputName(outputs[i].path), text);
  }
}

// The line of the figures' directory when the run ends before they take
// their places: the directory stays as it was, or, made by the run, goes
// again.
void SayWhatBecameOfFigures(const std::optional<std::string>& directory, bool existed,
                            std::string_view why = {}) {
  if (!directory) return;
  std::string text(existed ? "left as it was" : "not written");
  if (!why.empty()) text.append(": ").append(why);
  Complain(OutputName(*directory), text);
}

// Whether `failure` is one of the figures' own.
bool FiguresFailed(const Failure& failure, const std::optional<std::string>& directory) {
  return directory &&
         (failure.path == *directory || failure.path.rfind(JoinPath(*directory, ""), 0) == 0);
}

// The run proper: the outputs told apart, the plan, the guarded outputs,
// the rows; the status.
int Run(const CommandLine& line) {
  ReplacingOutput output;
  ReplacingOutput curves_output;
  ReplacingOutput report_output;
  std::vector<NamedOutput> outputs;
  if (line.output) outputs.push_back({"-o", *line.output, output});
  if (line.curves) outputs.push_back({"--curves", *line.curves, curves_output});
  if (line.report) outputs.push_back({"--report", *line.report, report_output});
  if (const std::optional<int> status = RefuseSharedFiles(outputs, !line.output, line.figures)) {
    return *status;
  }

  const InputPlan plan = PlanInputs(line.paths);
  // Every output is created before any file is read, so that one that
  // cannot be written ends the run at once; none may be a file the run
  // reads.
  for (const NamedOutput& named : outputs) {
    const std::optional<Failure> failure = named.path == "-"
                                               ? named.file.CreateOnStandardOutput(plan.inputs)
                                               : named.file.Create(named.path, plan.inputs);
    if (failure) {
      Complain(*failure);
      return 1;  // nothing of any output is left
    }
  }
  for (NamedOutput& named : outputs) named.existed = named.file.ReplacesAFile();
  FigureSet figures;
  bool figures_existed = false;
  if (line.figures) {
    if (const std::optional<Failure> failure = figures.Create(*line.figures, plan)) {
      Complain(*failure);
      return 1;
    }
    figures_existed = !figures.Directory().Made();
  }

  // Every row whole on standard output, as frq-estimate writes its table.
  Destination destination(line.output ? &output : nullptr, StandardOutputWrites::WholeRecords);
  ReportBuilder report;
  const bool printable_csv_names = line.output ? output.OnTerminal() : IsTerminal(1);
  const Sinks sinks{destination,
                    printable_csv_names,
                    line.curves ? &curves_output : nullptr,
                    line.report ? &report : nullptr,
                    line.figures ? &figures : nullptr,
                    line.curves_end};
  bool refused = false;
  std::optional<Failure> failure = destination.Write(CsvHeader());
  if (!failure && line.curves) failure = curves_output.Write(CurvesCsvHeader());
  if (!failure) failure = WriteRows(plan, sinks, refused);
  if (!failure && line.report) {
    failure = report.Write([&](std::string_view piece) { return report_output.Write(piece); });
  }
  if (!failure && line.figures) failure = figures.Finish();
  if (failure) {
    Complain(*failure);
    SayWhatBecameOfEach(outputs, Unchanged(outputs, &*failure));
    if (!FiguresFailed(*failure, line.figures)) {
      SayWhatBecameOfFigures(line.figures, figures_existed);
    }
    return 1;
  }
  if (!plan.complete) {
    // A path that is missing or a directory that could not be listed: the
    // outputs would lack what the user asked for.
    constexpr std::string_view Why = "not every path given could be read";
    SayWhatBecameOfEach(outputs, Unchanged(outputs), Why);
    SayWhatBecameOfFigures(line.figures, figures_existed, Why);
    return 1;
  }
  std::vector<ReplacingOutput*> files;
  for (const NamedOutput& named : outputs) files.push_back(&named.file);
  const SetCommit commit = CommitTogether(files);
  if (commit.failure) {
    Complain(*commit.failure);
    SayWhatBecameOfEach(outputs, commit.fates);
    SayWhatBecameOfFigures(line.figures, figures_existed);
    return 1;
  }
  // The figures last: their renames, in a directory the run holds open,
  // can hardly fail once the other outputs are in place.
  if (line.figures) {
    if (const std::optional<Failure> failure = figures.Directory().Commit()) {
      Complain(*failure);
      SayWhatBecameOfEach(outputs, commit.fates);
      return 1;
    }
  }
  return refused ? 1 : 0;
}

}  // namespace

int RunCompare(const std::vector<std::string>& arguments, std::string_view version) {
  const CommandLine line = ParseCommandLine(arguments);
  if (const std::optional<int> status =
          AnswerUnlessRun({Program, version, UsageText(), HelpText()}, line.action, line.error)) {
    return *status;
  }
  return Run(line);
}

}  // namespace frq
