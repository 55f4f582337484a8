#include "compare/compare_run.h"

#include <memory>
#include <optional>

#include "compare/command_line.h"
#include "compare/comparison.h"
#include "compare/files.h"
#include "compare/text.h"
#include "driver/platform.h"
#include "driver/text.h"
#include "input/frequency_file.h"

namespace frq {

namespace {

constexpr std::string_view Program = "frq-compare";

// What a file the reader refuses without a message of its own gets.
constexpr std::string_view FormatMessage =
    "The data do not follow the input format (see file manual.txt).";

// One line on standard error. Nothing is left to report a failed write of
// it, so the run goes on as if it had been written.
void Complain(std::string_view name, std::string_view reason) {
  std::string line(Program);
  line += ": ";
  line += PrintableName(name);
  line += ": ";
  line += reason;
  line += '\n';
  (void)WriteAll(2, line);
}

void Complain(const Failure& failure) { Complain(failure.what, failure.reason); }

// The CSV's way out: the -o file when there is one, else standard output.
class Destination {
 public:
  explicit Destination(OutputFile* file) : file_(file) {}
  std::optional<Failure> Write(std::string_view bytes) {
    if (file_ != nullptr) return file_->Write(bytes);
    if (const int error = WriteAll(1, bytes)) return Failure{"standard output", ErrorText(error)};
    return std::nullopt;
  }

 private:
  OutputFile* file_;
};

// Reads `name` into `table` with the locks and rules of frq-estimate; a
// file that cannot be opened or is refused gets its line on standard error.
bool ReadTable(const std::string& name, FrequencyTable& table) {
  FileDescriptor file;
  if (const std::optional<Failure> failure = OpenFrequencyFile(name, file)) {
    // The reason alone reads well after the name ("Is a directory"), except
    // for a lock another program holds.
    const bool locked = failure->what.rfind("cannot lock", 0) == 0;
    Complain(name, locked ? "cannot lock: " + failure->reason : failure->reason);
    return false;
  }
  FileSource source(file.get());
  const ReadOutcome outcome = ReadFrequencyFile(source, table);
  if (!outcome.valid) {
    Complain(name, outcome.message.empty() ? FormatMessage : outcome.message);
    return false;
  }
  return true;
}

// The rows of every file the paths name. `refused` is set when a file gave
// no row; a failure of the output ends the walk and is returned.
std::optional<Failure> WriteRows(const std::vector<std::string>& paths, Destination& destination,
                                 bool& refused) {
  const auto table = std::make_unique<FrequencyTable>();
  const auto row_of = [&](const std::string& name) -> std::optional<Failure> {
    if (!ReadTable(name, *table)) {
      refused = true;
      return std::nullopt;
    }
    return destination.Write(CsvRow(name, CompareEstimates(*table)));
  };
  // No path: the working directory, its entries named bare.
  const bool working_directory = paths.empty();
  for (const std::string& path : working_directory ? std::vector<std::string>{"."} : paths) {
    if (!working_directory && !IsDirectory(path)) {
      if (auto failure = row_of(path)) return failure;
      continue;
    }
    std::vector<std::string> names;
    if (const std::optional<Failure> failure = ListFrqEntries(path, names)) {
      Complain(*failure);
      refused = true;
      continue;
    }
    for (const std::string& name : names) {
      if (auto failure = row_of(working_directory ? name : JoinPath(path, name))) return failure;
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

  OutputFile output;
  if (line.output) {
    if (const std::optional<Failure> failure = output.Create(*line.output)) {
      Complain(*failure);
      return 1;
    }
  }
  Destination destination(line.output ? &output : nullptr);
  bool refused = false;
  std::optional<Failure> failure = destination.Write(CsvHeader());
  if (!failure) failure = WriteRows(line.paths, destination, refused);
  if (!failure && line.output) failure = output.Commit();
  if (failure) {
    Complain(*failure);
    return 1;  // the temporary file goes with `output`
  }
  return refused ? 1 : 0;
}

}  // namespace frq
