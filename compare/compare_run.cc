#include "compare/compare_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "compare/command_line.h"
#include "compare/comparison.h"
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

// Reads `name` into `record` with the locks and rules of frq-estimate,
// under the reader's wide limit; a file that cannot be opened or is refused
// gets its line on standard error.
bool ReadRecord(const std::string& name, FrequencyClasses& record, ReadFlags& flags) {
  FileDescriptor file;
  if (const std::optional<Failure> failure = OpenFrequencyFile(name, file)) {
    Complain(*failure);
    return false;
  }
  FileSource source(file.get());
  const ReadOutcome outcome = ReadFrequencyClasses(source, WideReadLimit, record);
  if (!outcome.valid) {
    Complain(PrintableName(name), outcome.message.empty() ? FormatMessage : outcome.message);
    return false;
  }
  flags = outcome.flags;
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

// What every row reuses: the record, and the table the plug-in is computed on.
struct Workspace {
  FrequencyClasses record;
  std::unique_ptr<FrequencyTable> table = std::make_unique<FrequencyTable>();
};

// The row of the file `name`, when the reader accepts it; `refused` is set
// when it gives none. A failure of the output is returned.
[[nodiscard]] std::optional<Failure> WriteRow(const std::string& name, Workspace& workspace,
                                              Destination& destination, bool& refused) {
  ReadFlags flags;
  if (!ReadRecord(name, workspace.record, flags)) {
    refused = true;
    return std::nullopt;
  }
  return destination.Write(
      CsvRow(name, CompareEstimates(workspace.record, flags, *workspace.table)));
}

// The rows of every file the paths name. `refused` is set when a file gave
// no row; a failure of the output ends the walk and is returned.
[[nodiscard]] std::optional<Failure> WriteRows(const std::vector<std::string>& paths,
                                               Destination& destination, bool& refused) {
  Workspace workspace;
  // No path: the working directory, its entries named bare.
  const bool working_directory = paths.empty();
  for (const std::string& path : working_directory ? std::vector<std::string>{"."} : paths) {
    if (!working_directory && !IsDirectory(path)) {
      if (auto failure = WriteRow(path, workspace, destination, refused)) return failure;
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
      if (auto failure = WriteRow(shown, workspace, destination, refused)) return failure;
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

  ReplacingOutput output;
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
