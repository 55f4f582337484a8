#include "driver/batch_run.h"

#include <memory>

#include "driver/estimate_report.h"
#include "driver/result_table.h"
#include "driver/text.h"
#include "estimators/random_source.h"
#include "input/frequency_file.h"
#include "system/descriptors.h"
#include "system/input_file.h"
#include "system/listing.h"
#include "system/printable_name.h"

namespace frq {

namespace {

constexpr std::string_view Rule = "****************************";

// Opens, reads and closes one entry. A malformed file is not a failure;
// an entry that cannot be opened is.
[[nodiscard]] std::optional<Failure> ReadEntry(const std::string& name, FrequencyTable& table,
                                               ReadOutcome& outcome) {
  FileDescriptor file;
  struct stat status;
  if (auto failure = OpenFrequencyFile(name, file, &status)) return failure;
  FileSource source(file.get(), &status);
  outcome = ReadFrequencyFile(source, table);
  return std::nullopt;
}

// One line on standard error for an accepted file that contradicts itself:
// the console and the table stay as the file's estimates make them.
void WarnOfInconsistency(std::string_view shown, const ReadFlags& flags) {
  std::string kinds;
  const auto add = [&kinds](bool present, std::string_view kind) {
    if (!present) return;
    if (!kinds.empty()) kinds += "; ";
    kinds += kind;
  };
  add(flags.counts_exceed_n, "its counts account for more restarts than n");
  add(flags.counts_short_of_n, "its counts account for fewer restarts than n");
  add(flags.multiplicity_repeated, "a multiplicity is listed twice");
  add(flags.multiplicity_zero, "optima are listed at multiplicity 0");
  add(flags.data_after_n, "reading stopped before the end of its data lines");
  if (kinds.empty()) return;
  std::string line = "frq-estimate: warning: ";
  line += shown;
  line += ": ";
  line += kinds;
  line += '\n';
  // Nothing is left to report a failed write of a warning.
  (void)WriteAll(2, line);
}

[[nodiscard]] std::optional<Failure> ProcessEntry(const std::string& name, FrequencyTable& table,
                                                  RandomState& state, RunCounters& counters,
                                                  Console& console, ResultTable& result_table) {
  const std::string shown = PrintableName(name);
  if (auto failure = console.Line("")) return failure;
  if (auto failure = console.Line(Rule)) return failure;
  if (auto failure = console.Line("Reading file:" + shown)) return failure;
  if (auto failure = console.Line(Rule)) return failure;

  ReadOutcome outcome;
  if (auto failure = ReadEntry(name, table, outcome)) return failure;
  if (!outcome.valid) {
    if (!outcome.message.empty()) {
      if (auto failure = console.Line(outcome.message)) return failure;
    }
    if (auto failure = console.Line("The data in file " + shown +
                                    " do not follow the input format (see file manual.txt).")) {
      return failure;
    }
    if (auto failure = console.Line("File " + shown + " will not be processed.")) return failure;
    if (auto failure = console.Line("Press Enter to continue.")) return failure;
    return console.WaitForEnter();
  }

  WarnOfInconsistency(shown, outcome.flags);
  if (auto failure = console.Line("The total tumber of different l.o. visited (k):", table.k)) {
    return failure;
  }
  FileEstimates estimates;
  if (auto failure = ReportEstimates(table, state, counters, console, estimates)) {
    return failure;
  }
  return result_table.AppendRow(name, table.n, table.k, estimates);
}

[[nodiscard]] std::optional<Failure> Run(const std::vector<std::string>& arguments,
                                         Console& console) {
  std::string path;
  for (const std::string& argument : arguments) {
    if (!argument.empty()) {
      path = argument;
      break;
    }
  }
  if (path.empty()) {
    if (auto failure = console.Line("By default the name of output table is table.txt")) {
      return failure;
    }
    path = "table.txt";
  }
  ResultTable result_table;
  if (auto failure = result_table.CreateTable(path)) return failure;

  RunCounters counters;
  RandomState state;
  const auto table = std::make_unique<FrequencyTable>();
  {
    FrqListing listing;
    if (auto failure = listing.Open(".")) return failure;
    for (;;) {
      std::optional<std::string> name;
      if (auto failure = listing.Next(name)) return failure;
      if (!name) break;
      if (auto failure = ProcessEntry(*name, *table, state, counters, console, result_table)) {
        return failure;
      }
    }
  }
  if (auto failure = result_table.CloseTable()) return failure;
  if (auto failure = console.Line("All files are processed with " + Decimal(counters.overflows) +
                                  " overflows and " + Decimal(counters.errors) + " errors.")) {
    return failure;
  }
  if (auto failure = console.Line("Press Enter.")) return failure;
  return console.WaitForEnter();
}

}  // namespace

int RunBatch(const std::vector<std::string>& arguments, Console& console) {
  const std::optional<Failure> failure = Run(arguments, console);
  if (!failure) return 0;
  console.Report(*failure);
  return 1;
}

}  // namespace frq
