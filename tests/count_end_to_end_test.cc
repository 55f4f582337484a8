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
    "Usage: frq-count [-o FILE] [--field N [--separator C]] [--help] [--version] [FILE...]\n"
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
  ExpectRun(RunBinary(Count, dir.path(), {"-oout.frq"}, "a\na\nb\n"), 0, "", "");
  EXPECT_EQ(dir.Read("out.frq"), "3\r\n1 1\r\n2 1\r\n");
  EXPECT_EQ(SortedNames(dir.path()), std::vector<std::string>{"out.frq"});

  // Never the log it reads, under any of its names.
  dir.Write("search.log", "a\na\n");
  ASSERT_EQ(::link(dir.Path("search.log").c_str(), dir.Path("other.log").c_str()), 0);
  ExpectRun(RunBinary(Count, dir.path(), {"-o", "other.log", "search.log"}), 1, "",
            "frq-count: other.log: not replaced: it is the log search.log\n");
  EXPECT_EQ(dir.Read("search.log"), "a\na\n");
}

// `lines` lines naming optima 1, 1, 2, 2, 3, ...: each reached twice, the
// last once when `lines` is odd.
std::string PairedLines(int lines) {
  std::string log;
  for (int i = 0; i < lines; ++i) log += std::to_string(i / 2 + 1) + "\n";
  return log;
}

TEST(EndToEndCount, WarnsOfCountsThatFrqEstimateOrFrqCompareRefuses) {
  ScratchDir dir;
  ExpectRun(RunBinary(Count, dir.path(), {}, PairedLines(30000)), 0, "30000\r\n2 15000\r\n", "");
  ExpectRun(RunBinary(Count, dir.path(), {}, PairedLines(30001)), 0, "30001\r\n1 1\r\n2 15000\r\n",
            "frq-count: warning: 30001 restarts, more than the 30000 that frq-estimate reads "
            "(frq-compare reads up to 2147483647)\n");
  ExpectRun(RunBinary(Count, dir.path(), {}, "\n \n"), 0, "0\r\n",
            "frq-count: warning: no line named an optimum: 0 restarts, and frq-estimate and "
            "frq-compare need at least 1\n");
}

// The log a search writes, as the README recommends it: 12 restarts that
// reached optima a1 (5 times), b2 (3), c3 (2), d4 and e5 (once each), with
// a header line and a restart cut short by the end of its run.
const std::string SearchLog =
    "# restart, optimum, fitness\n"
    "restart 1 optimum a1 fitness 0.82\n"
    "restart 2 optimum b2 fitness 0.75\n"
    "restart 3 optimum a1 fitness 0.82\n"
    "restart 4 optimum c3 fitness 0.61\r\n"
    "restart 5\toptimum  a1\tfitness 0.82\n"
    "restart 6 optimum d4 fitness 0.40\n"
    "\n"
    "restart 7 optimum b2 fitness 0.75\n"
    "  restart 8 optimum a1 fitness 0.82\n"
    "restart 9 optimum e5 fitness 0.33\n"
    "restart 10 optimum c3 fitness 0.61\n"
    "restart 11 optimum b2 fitness 0.75\n"
    "restart 12 optimum a1 fitness 0.82\n"
    "restart 13\n";
const std::string SearchFrequencies = "12\r\n1 2\r\n2 1\r\n3 1\r\n5 1\r\n";

TEST(EndToEndCount, FieldOfARealLog) {
  ScratchDir dir;
  dir.Write("search.log", SearchLog);
  // Line 1 has 4 fields ("#", "restart,", "optimum,", "fitness"): the
  // header names an optimum "fitness" once.
  ExpectRun(RunBinary(Count, dir.path(), {"--field", "4", "-o", "run.frq", "search.log"}), 0, "",
            "frq-count: warning: 1 line has fewer than 4 fields: line 15; it was not counted\n");
  EXPECT_EQ(dir.Read("run.frq"), "13\r\n1 3\r\n2 1\r\n3 1\r\n5 1\r\n");
  // Without the header, from standard input.
  ExpectRun(RunBinary(Count, dir.path(), {"--field=4"}, SearchLog.substr(SearchLog.find('\n') + 1)),
            0, SearchFrequencies,
            "frq-count: warning: 1 line has fewer than 4 fields: line 14; it was not counted\n");
  // The same log as CSV, its fields chosen by a separator: empty fields
  // and short lines are not counted.
  dir.Write("search.csv",
            "1,a1,0.82\n2,b2,0.75\n3,a1,0.82\n4,c3,0.61\n5,a1,0.82\n6,d4,0.40\n7,b2,0.75\n"
            "8,a1,0.82\n9,e5,0.33\n10,c3,0.61\n11,b2,0.75\n12,a1,0.82\n13,,\n14\n15, ,\n");
  ExpectRun(RunBinary(Count, dir.path(), {"--field", "2", "--separator", ",", "search.csv"}), 0,
            SearchFrequencies,
            "frq-count: warning: 1 line has fewer than 2 fields: line 14; it was not counted\n"
            "frq-count: warning: 2 lines have an empty field 2, the first line 13; they were not "
            "counted\n");
}

// The two mistakes of a field chosen wrong, each named with its remedy;
// the file is written all the same.
TEST(EndToEndCount, WarnsOfAnIdentifierThatCannotBeTheOptimum) {
  ScratchDir dir;
  const std::string log = SearchLog.substr(SearchLog.find('\n') + 1);
  dir.Write("search.log", log.substr(0, log.rfind("restart 13")));
  // Field 3 is the word "optimum" on every line.
  ExpectRun(RunBinary(Count, dir.path(), {"--field", "3", "search.log"}), 0, "12\r\n12 1\r\n",
            "frq-count: warning: all 12 restarts name one optimum, \"optimum\" (field 3): "
            "probably a constant word of the log, not the optimum; choose the field that names "
            "the optimum with --field N\n");
  // The whole line holds the restart number: 20 restarts, 20 optima.
  std::string numbered;
  for (int i = 1; i <= 20; ++i) numbered += "restart " + std::to_string(i) + " optimum a1\n";
  ExpectRun(RunBinary(Count, dir.path(), {"-"}, numbered), 0, "20\r\n1 20\r\n",
            "frq-count: warning: no optimum is named twice in 20 restarts, the first \"restart 1 "
            "optimum a1\": the identifier probably holds a restart number or a time stamp; "
            "choose the field that names the optimum alone with --field N\n");
  ExpectRun(RunBinary(Count, dir.path(), {"--field", "4"}, numbered), 0, "20\r\n20 1\r\n",
            "frq-count: warning: all 20 restarts name one optimum, \"a1\" (field 4): probably a "
            "constant word of the log, not the optimum; choose the field that names the optimum "
            "with --field N\n");
}

// A log whose lines end in a lone CR, as some old systems write them, is
// as many restarts as lines.
TEST(EndToEndCount, LoneCrEndsALine) {
  std::string log = ThousandRestartLog();
  for (char& byte : log) {
    if (byte == '\n') byte = '\r';
  }
  ScratchDir dir;
  dir.Write("search.log", log);
  ExpectRun(RunBinary(Count, dir.path(), {"search.log"}), 0, ThousandRestartFrequencies, "");
}

// -o naming the log that standard input holds, in any of its spellings, is
// refused before anything is read, and the log stays whole.
TEST(EndToEndCount, NeverReplacesTheLogOnStandardInput) {
  struct Case {
    const char* command;
    const char* errors;
  };
  const Case cases[] = {
      {"exec \"$0\" -o search.log < search.log",
       "frq-count: search.log: not replaced: it is the log read from standard input\n"},
      {"exec \"$0\" -o /dev/stdin < search.log",
       "frq-count: /dev/stdin: not replaced: it is the log read from standard input\n"},
      {"exec \"$0\" -o search.log other.log - < search.log",
       "frq-count: search.log: not replaced: it is the log read from standard input\n"},
      {"exec \"$0\" -o link.log < search.log",
       "frq-count: link.log: not replaced: it is the log read from standard input\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScratchDir dir;
    dir.Write("search.log", "a\nb\na\n");
    dir.Write("other.log", "c\n");
    ASSERT_EQ(::symlink("search.log", dir.Path("link.log").c_str()), 0);
    ExpectRun(RunBinary("/bin/sh", dir.path(), {"-c", c.command, Count}), 1, "", c.errors);
    EXPECT_EQ(dir.Read("search.log"), "a\nb\na\n");
    EXPECT_EQ(SortedNames(dir.path()),
              (std::vector<std::string>{"link.log", "other.log", "search.log"}));
  }
  // Standard input that is not read is no log of the run.
  ScratchDir dir;
  dir.Write("search.log", "a\nb\na\n");
  dir.Write("other.log", "c\n");
  ExpectRun(RunBinary("/bin/sh", dir.path(),
                      {"-c", "exec \"$0\" -o search.log other.log < search.log", Count}),
            0, "", "");
  EXPECT_EQ(dir.Read("search.log"), "1\r\n1 1\r\n");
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
  EXPECT_EQ(help.output.rfind(
                "Usage: frq-count [-o FILE] [--field N [--separator C]] [--help] [--version] "
                "[FILE...]\n",
                0),
            0u);
  // Its example works on the log layout it names.
  EXPECT_NE(help.output.find("\"restart 17 optimum 3f9a0c11 fitness 0.82\":\n"
                             "  frq-count --field 4 -o run.frq search.log\n"),
            std::string::npos);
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
