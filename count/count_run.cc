#include "count/count_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>

#include "count/command_line.h"
#include "count/count_warnings.h"
#include "count/frequency_text.h"
#include "count/optimum_log.h"
#include "system/descriptors.h"
#include "system/destination.h"
#include "system/failure.h"
#include "system/guarded_output.h"
#include "system/input_file.h"
#include "system/printable_name.h"
#include "system/program_messages.h"
#include "system/random_key.h"
#include "system/standard_input.h"

namespace frq {

namespace {

constexpr std::string_view Program = "frq-count";
constexpr std::string_view StandardInput = "-";

// Reads go through one buffer this large: few system calls, and lines
// counted where they lie, without a copy.
constexpr size_t BlockSize = size_t{1} << 20;

void Complain(std::string_view subject, std::string_view reason) {
  frq::Complain(Program, subject, reason);
}

// "frq-count: NAME: reason"; a lock that another program holds says so,
// and an output left as it was says why.
void Complain(const Failure& failure) {
  if (failure.attempt == Attempt::WriteStandardOutput) {
    Complain("standard output", ReasonText(failure));
  } else if (failure.attempt == Attempt::ReadStandardInput) {
    Complain("standard input", ReasonText(failure));
  } else if (failure.attempt == Attempt::LockInput || failure.attempt == Attempt::LockOutput) {
    Complain(PrintableName(failure.path), "cannot lock: " + ReasonText(failure));
  } else if (failure.refusal == Refusal::FrequencyFile) {
    Complain(PrintableName(failure.path),
             "not replaced: it is the log " +
                 PrintableName(failure.other.empty() ? failure.path : failure.other));
  } else if (failure.attempt == Attempt::GuardOutput || failure.refusal == Refusal::OwnerNotKept) {
    Complain(PrintableName(failure.path), "not replaced: " + ReasonText(failure));
  } else {
    Complain(PrintableName(failure.path), ReasonText(failure));
  }
}

// Feeds everything `fd` holds to `log`; returns 0, or the errno of a
// failed read.
[[nodiscard]] int ReadAll(int fd, char* buffer, OptimumLog& log) {
  for (;;) {
    const long count = ReadSome(fd, buffer, BlockSize);
    if (count < 0) return errno;
    if (count == 0) break;
    log.Feed(std::string_view(buffer, static_cast<size_t>(count)));
  }
  log.EndOfFile();
  return 0;
}

// Counts the log `input` ("-": standard input) into `log`. A named log is
// opened as the programs open frequency files: regular files only, under
// shared locks, so that one another program is still writing is refused.
[[nodiscard]] std::optional<Failure> CountLog(const std::string& input, char* buffer,
                                              OptimumLog& log) {
  if (input == StandardInput) {
    if (const int error = ReadAll(0, buffer, log)) {
      return Failure{Attempt::ReadStandardInput, {}, error};
    }
    return std::nullopt;
  }
  FileDescriptor file;
  if (auto failure = OpenFrequencyFile(input, file)) return failure;
  if (const int error = ReadAll(file.get(), buffer, log)) {
    return Failure{Attempt::ReadInput, input, error};
  }
  return std::nullopt;
}

}  // namespace

int RunCount(const std::vector<std::string>& arguments, std::string_view version) {
  const CountCommandLine line = ParseCountCommandLine(arguments);
  if (const std::optional<int> status = AnswerUnlessRun(
          {Program, version, CountUsageText(), CountHelpText()}, line.action, line.error)) {
    return *status;
  }

  const std::vector<std::string> inputs =
      line.inputs.empty() ? std::vector<std::string>{"-"} : line.inputs;
  // Created first, so that an output that cannot be made fails before a
  // long count. It may replace a frequency file (it writes one), never a
  // log it reads.
  ReplacingOutput output;
  if (line.output) {
    InputFiles logs;
    for (const std::string& input : inputs) {
      if (input == StandardInput) continue;
      if (const std::optional<Failure> failure = AddInputFile(input, logs)) {
        Complain(*failure);
        return 1;
      }
    }
    // The file on standard input is a log too, whatever the output's
    // spelling: "-o L < L", "-o /dev/stdin", "-o L - < L".
    const bool reads_standard_input =
        std::find(inputs.begin(), inputs.end(), StandardInput) != inputs.end();
    if (reads_standard_input && OutputIsStandardInputFile(*line.output)) {
      Complain(PrintableName(*line.output), "not replaced: it is the log read from standard input");
      return 1;
    }
    if (const std::optional<Failure> failure =
            output.Create(*line.output, logs, FrequencyFiles::Replaced)) {
      Complain(*failure);
      return 1;
    }
  }
  const auto buffer = std::make_unique<char[]>(BlockSize);
  // The identifiers' hash is keyed anew for every run, so that no log can
  // be made to collide in it.
  const auto log = std::make_unique<OptimumLog>(line.choice, DrawRandomKey());
  for (const std::string& input : inputs) {
    if (const std::optional<Failure> failure = CountLog(input, buffer.get(), *log)) {
      Complain(*failure);
      return 1;  // a count without the whole log is no result; the
                 // temporary file goes with `output`
    }
  }
  for (const std::string& warning : CountWarnings(SummaryOf(*log, inputs))) {
    Complain("warning", warning);
  }

  // One text, written once: no rows to keep whole.
  Destination destination(line.output ? &output : nullptr, StandardOutputWrites::AsTheyCome);
  std::optional<Failure> failure = destination.Write(FrequencyFileText(log->table()));
  if (!failure && line.output) failure = output.Commit();
  if (failure) {
    Complain(*failure);
    return 1;
  }
  return 0;
}

}  // namespace frq
