#include "count/count_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "system/descriptors.h"
#include "system/locks.h"
#include "testing/captured_pipes.h"
#include "testing/scratch_dir.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

struct Outcome {
  int status;
  std::string output, errors;
};

// RunCount in `dir` with `input` on standard input; `prepare` runs once the
// standard descriptors are taken, before the run.
template <class Prepare>
Outcome CountIn(const ScratchDir& dir, const std::vector<std::string>& arguments,
                const std::string& input, Prepare prepare) {
  const WorkingDirectory working(dir.path());
  CapturedStandardStreams streams(input);
  prepare();
  const int status = RunCount(arguments, "9.9");
  streams.Release();
  return {status, streams.output(), streams.errors()};
}
Outcome CountIn(const ScratchDir& dir, const std::vector<std::string>& arguments,
                const std::string& input = "") {
  return CountIn(dir, arguments, input, [] {});
}

const std::string Usage =
    "Usage: frq-count [-o FILE] [--field N [--separator C]] [--help] [--version] [FILE...]\n"
    "Try 'frq-count --help' for more information.\n";
const std::string NoRestarts =
    "frq-count: warning: no line named an optimum: 0 restarts, and frq-estimate and frq-compare "
    "need at least 1\n";

// Every run starts beside a.log (x twice, y once) and an older out.frq.
TEST(RunCount, StatusesWarningsAndOutput) {
  std::string many;
  for (int i = 0; i < 30001; ++i) many += "x\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    Outcome outcome;
    const char* out_frq;
  };
  const Case cases[] = {
      {{"a.log"}, "", {0, "3\r\n1 1\r\n2 1\r\n", ""}, "old\r\n"},
      // Standard input, blank lines skipped, spaces kept.
      {{}, "y\n\r\n y\ny", {0, "3\r\n1 1\r\n2 1\r\n", ""}, "old\r\n"},
      // The logs in turn as one; an older frequency file replaced.
      {{"-o", "out.frq", "a.log", "-"}, "y\n", {0, "", ""}, "4\r\n2 2\r\n"},
      // The field chosen; a line without it is not counted, and said so.
      {{"--field", "2"},
       "r1 a\nr2 b\nr3 a\nr4\n",
       {0, "3\r\n1 1\r\n2 1\r\n",
        "frq-count: warning: 1 line has fewer than 2 fields: line 4; it was not counted\n"},
       "old\r\n"},
      // Counts frq-estimate will not read are written all the same.
      {{"-oout.frq"}, "", {0, "", NoRestarts}, "0\r\n"},
      {{},
       many,
       {0, "30001\r\n30001 1\r\n",
        "frq-count: warning: all 30001 restarts name one optimum, \"x\": probably a constant "
        "word of the log, not the optimum; choose the field that names the optimum with --field "
        "N\nfrq-count: warning: 30001 restarts, more than the 30000 that frq-estimate reads "
        "(frq-compare reads up to 2147483647)\n"},
       "old\r\n"},
      // A log that cannot be read: nothing is written.
      {{"-o", "out.frq", "a.log", "missing.log"},
       "",
       {1, "", "frq-count: missing.log: No such file or directory\n"},
       "old\r\n"},
      {{"a.log", "missing.log"},
       "",
       {1, "", "frq-count: missing.log: No such file or directory\n"},
       "old\r\n"},
      {{"-o", "a.log", "a.log"},
       "",
       {1, "", "frq-count: a.log: not replaced: it is the log a.log\n"},
       "old\r\n"},
      {{"-o", "out.frq", "-y"}, "", {2, "", "frq-count: unknown option '-y'\n" + Usage}, "old\r\n"},
      {{"a.log", "--version"}, "", {0, "frq-count 9.9\n", ""}, "old\r\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "] ";
    SCOPED_TRACE(shown);
    ScratchDir dir;
    dir.Write("a.log", "x\ny\r\nx\n");
    dir.Write("out.frq", "old\r\n");
    const Outcome outcome = CountIn(dir, c.arguments, c.input);
    EXPECT_EQ(outcome.status, c.outcome.status);
    EXPECT_EQ(outcome.output, c.outcome.output);
    EXPECT_EQ(outcome.errors, c.outcome.errors);
    EXPECT_EQ(dir.Read("out.frq"), c.out_frq);
    EXPECT_EQ(dir.Read("a.log"), "x\ny\r\nx\n");
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"a.log", "out.frq"}));
  }
}

// A log or an output another program holds, and a standard input that
// cannot be read, end the run with status 1 and say which.
TEST(RunCount, FailuresNameWhatFailed) {
  ScratchDir dir;
  dir.Write("a.log", "x\n");
  dir.Write("out.frq", "old\r\n");
  for (const char* held : {"a.log", "out.frq"}) {
    SCOPED_TRACE(held);
    const FileDescriptor holder(::open(dir.Path(held).c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(LockBothWays(holder.get(), true), 0);
    const Outcome outcome = CountIn(dir, {"-o", "out.frq", "a.log"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "frq-count: " + std::string(held) +
                                  ": cannot lock: Resource temporarily unavailable\n");
    EXPECT_EQ(dir.Read("out.frq"), "old\r\n");
  }
  const Outcome outcome = CountIn(dir, {"a.log", "-"}, "", [&dir] {
    const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    ASSERT_EQ(::dup2(directory, 0), 0);
    ::close(directory);
  });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.errors, "frq-count: standard input: Is a directory\n");
}

}  // namespace
}  // namespace frq
