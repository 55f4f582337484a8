// End-to-end runs of the built frq-count: each test writes its logs in a
// fresh scratch directory, runs the program there and compares standard
// output, standard error, the output file and the exit status byte for
// byte; the main case reads the result back with the built frq-compare.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/fields.h"
#include "testing/run_binary.h"

namespace frq::test {
namespace {

const std::string Count = FRQ_COUNT_BINARY;
const std::string Compare = FRQ_COMPARE_BINARY;

const std::string UsageTail =
    "Usage: frq-count [-o FILE] [--help] [--version] [FILE...]\n"
    "Try 'frq-count --help' for more information.\n";

void ExpectRun(const RunResult& run, int status, const std::string& output,
               const std::string& errors) {
  EXPECT_FALSE(run.timed_out) << "the run did not end in time and was killed";
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.output, output);
  EXPECT_EQ(run.errors, errors);
}

// 1000 restarts: 300 optima found once, 150 twice, 50 three times, 20 five
// times and 15 ten times (300 + 300 + 150 + 100 + 150 = 1000 restarts,
// k = 535), in a scrambled order, with LF and CR LF line ends and blank
// lines among them.
std::string ThousandRestartLog() {
  std::vector<std::string> restarts;
  int optimum = 0;
  for (const auto& [times, optima] : {std::pair{1, 300}, {2, 150}, {3, 50}, {5, 20}, {10, 15}}) {
    for (int i = 0; i < optima; ++i, ++optimum) {
      for (int j = 0; j < times; ++j) restarts.push_back("optimum " + std::to_string(optimum));
    }
  }
  std::string log;
  for (size_t i = 0; i < restarts.size(); ++i) {
    log += restarts[i * 577 % restarts.size()];  // 577 is prime to 1000
    log += i % 3 == 0 ? "\r\n" : "\n";
    if (i % 97 == 0) log += "\n  \r\n";
  }
  return log;
}
const std::string ThousandRestartFrequencies =
    "1000\r\n1 300\r\n2 150\r\n3 50\r\n5 20\r\n10 15\r\n";

TEST(EndToEndCount, ItsFrequencyFileReadsBackInFrqCompare) {
  ScratchDir dir;
  dir.Write("search.log", ThousandRestartLog());
  ExpectRun(RunBinary(Count, dir.path(), {"-o", "run.frq", "search.log"}), 0, "", "");
  EXPECT_EQ(dir.Read("run.frq"), ThousandRestartFrequencies);
  ExpectRun(RunBinary(Count, dir.path(), {}, ThousandRestartLog()), 0, ThousandRestartFrequencies,
            "");

  const RunResult compare = RunBinary(Compare, dir.path(), {"run.frq"});
  ASSERT_EQ(compare.status, 0) << compare.errors;
  const std::vector<std::string> lines = Lines(compare.output);
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> header = CsvFields(lines[0]);
  const std::vector<std::string> row = CsvFields(lines[1]);
  ASSERT_EQ(header.size(), row.size());
  const std::vector<std::string> expected = {"run.frq", "1000", "535", "300", "150"};
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 5),
            (std::vector<std::string>{"file", "n", "k", "f1", "f2"}));
  EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 5), expected);
}

TEST(EndToEndCount, LogsAreCountedInTurnAsOne) {
  ScratchDir dir;
  dir.Write("a.log", "x\ny");  // its last line ends with the file
  dir.Write("-", "z\n");
  ExpectRun(RunBinary(Count, dir.path(), {"a.log", "-", "./-", "--", "-"}, "y\nx\n"), 0,
            "5\r\n1 1\r\n2 2\r\n", "");
}

TEST(EndToEndCount, UnreadableLogWritesNothing) {
  struct Case {
    std::vector<std::string> arguments;
    const char* errors;
  };
  const Case cases[] = {
      {{"a.log", "missing.log"}, "frq-count: missing.log: No such file or directory\n"},
      {{"sub"}, "frq-count: sub: Is a directory\n"},
      {{"-o", "out.frq", "a.log", "missing.log"},
       "frq-count: missing.log: No such file or directory\n"},
      {{"-o", "gone/out.frq", "a.log"}, "frq-count: gone/out.frq: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    ScratchDir dir;
    dir.Write("a.log", "x\n");
    dir.Write("out.frq", "old\r\n");
    std::filesystem::create_directory(dir.Path("sub"));
    ExpectRun(RunBinary(Count, dir.path(), c.arguments), 1, "", c.errors);
    EXPECT_EQ(dir.Read("out.frq"), "old\r\n");
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"a.log", "out.frq", "sub"}));
  }
}

TEST(EndToEndCount, OutputFileReplacesTheOldOneWhole) {
  ScratchDir dir;
  dir.Write("out.frq", "an older frequency file, longer than the new one\r\n");
  ExpectRun(RunBinary(Count, dir.path(), {"-oout.frq"}, "a\na\n"), 0, "", "");
  EXPECT_EQ(dir.Read("out.frq"), "2\r\n2 1\r\n");
  EXPECT_EQ(SortedNames(dir.path()), std::vector<std::string>{"out.frq"});

  // Never the log it reads, under any of its names.
  dir.Write("search.log", "a\na\n");
  ASSERT_EQ(::link(dir.Path("search.log").c_str(), dir.Path("other.log").c_str()), 0);
  ExpectRun(RunBinary(Count, dir.path(), {"-o", "other.log", "search.log"}), 1, "",
            "frq-count: other.log: not replaced: it is the log search.log\n");
  EXPECT_EQ(dir.Read("search.log"), "a\na\n");
}

// Distinct lines "1" to "`lines`".
std::string DistinctLines(int lines) {
  std::string log;
  for (int i = 1; i <= lines; ++i) log += std::to_string(i) + "\n";
  return log;
}

TEST(EndToEndCount, WarnsOfCountsThatFrqEstimateRefuses) {
  ScratchDir dir;
  ExpectRun(RunBinary(Count, dir.path(), {}, DistinctLines(30000)), 0, "30000\r\n1 30000\r\n", "");
  ExpectRun(RunBinary(Count, dir.path(), {}, DistinctLines(30001)), 0, "30001\r\n1 30001\r\n",
            "frq-count: warning: 30001 restarts, more than the 30000 that frq-estimate and "
            "frq-compare read\n");
  ExpectRun(RunBinary(Count, dir.path(), {}, "\n \n"), 0, "0\r\n",
            "frq-count: warning: no line named an optimum: 0 restarts, and frq-estimate and "
            "frq-compare need at least 1\n");
}

TEST(EndToEndCount, UsageErrorsEndWithStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"-o"}, "option '-o' needs a FILE"},
      {{"-o", "a.frq", "-o", "b.frq"}, "option '-o' given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    ExpectRun(RunBinary(Count, dir.path(), c.arguments, "x\n"), 2, "",
              "frq-count: " + std::string(c.error) + "\n" + UsageTail);
    EXPECT_TRUE(SortedNames(dir.path()).empty());
  }
}

TEST(EndToEndCount, HelpAndVersion) {
  ScratchDir dir;
  const RunResult help = RunBinary(Count, dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(help.output.rfind("Usage: frq-count [-o FILE] [--help] [--version] [FILE...]\n", 0),
            0u);
  ExpectRun(RunBinary(Count, dir.path(), {"--version"}), 0,
            std::string("frq-count ") + FRQ_VERSION + "\n", "");
  EXPECT_TRUE(SortedNames(dir.path()).empty());
}

TEST(EndToEndCount, FailedStandardOutputIsReported) {
  ScratchDir dir;
  ExpectRun(RunBinary(Count, dir.path(), {}, "x\n", Input::Pipe, Output::DevFull), 1, "",
            "frq-count: standard output: No space left on device\n");
}

}  // namespace
}  // namespace frq::test
