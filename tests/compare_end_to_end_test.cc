// End-to-end runs of the built frq-compare: each test builds its fixture in
// a fresh scratch directory, runs the program there and compares standard
// output, standard error, the output file and the exit status byte for byte.
// The values of the rows are checked against vegan and mpmath in the unit
// tests of compare/; here they are the program's bytes as it writes them.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef FRQ_HAVE_PNG
#include <png.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/fields.h"
#include "testing/run_binary.h"

namespace frq::test {
namespace {

const std::string Compare = FRQ_COMPARE_BINARY;
const std::string Estimate = FRQ_ESTIMATE_BINARY;

const std::string Header =
    "file,n,k,f1,f2,coverage,schnabel,schnabel_low,schnabel_high,plugin,chao1,chao1_se,"
    "chao1_low,chao1_high,ace,jack1,jack1_se,jack2,census_mle,equal_basins_p,f3,f4,ichao1,ace_se,"
    "ace1,jack_bo,jack_order,more_restarts_c99,more_restarts_g90,model,model_tau,model_gof_p,"
    "model_estimate,model_low,model_high,at_least,range_low,range_high,model_c99,model_c99_high,"
    "best,best_method,verdict,notes\n";

// n = 5, one optimum found 5 times: every estimate is 1, coverage 1, no
// spread (the interval of k = 1, n = 5 ends at e^(1.92073/4) < 2), p = 1
// (k = 1 allows one pattern), ACE's standard error 0 (vegan), jackknife
// order 1, no restart needed. One count leaves no fit test: no model;
// Chao1's interval [1, 1] at coverage 1 is the range, and it needs no
// restart; but five restarts without a singleton leave up to
// qgamma(0.95, 1) / 5 = 0.6 of the landing chance unseen, and a test of
// equal basins among one optimum cannot reject: restart more, Chao1's 1.
constexpr const char* OneOptimum = "5\r\n5 1\r\n";
std::string OneOptimumRow(const std::string& file) {
  return file +
         ",5,1,0,0,1,1,1,1,1,1,0,1,1,1,1,0,1,1,1,0,0,1,0,1,1,1,0,0,NA,NA,NA,NA,NA,NA,1,1,1,NA,0,1,"
         "chao1,restart_more,equal_basins_untested model_untested\n";
}

// n = 10, f1 = 4, f2 = 3 (the values of CsvRow's unit test; 23 and 7 more
// restarts from mpmath, see estimators/sampling_curve_test.cc; the range
// and its effort from mpmath, the recommendation and the notes as there,
// see compare/comparison_test.cc).
constexpr const char* Singletons = "10\n1 4\n2 3\n";
std::string SingletonsRow(const std::string& file) {
  return file +
         ",10,7,4,3,0.6571428571428571,12,7,39,12,9.4,3.1749015732775088,7.3342495619362325,"
         "24.232632906483442,11.666666666666666,10.6,1.8,11.666666666666666,12,1,0,0,9.4,"
         "1.502044235238687,11.666666666666666,10.6,1,23,7,NA,NA,NA,NA,NA,NA,7,7,117,NA,1123,9.4,"
         "chao1,restart_more,equal_basins_untested model_untested\n";
}

constexpr const char* Unreadable = "ten\r\n";
const std::string FirstLineMessage =
    "The first line of an input file should contain the number of restarts.";

const std::string UsageTail =
    "Usage: frq-compare [-o FILE] [--curves FILE] [--curves-end M] [--report FILE]\n"
    "                   [--figures DIR] [--help] [--version] [PATH...]\n"
    "Try 'frq-compare --help' for more information.\n";

void ExpectRun(const RunResult& run, int status, const std::string& output,
               const std::string& errors) {
  EXPECT_FALSE(run.timed_out) << "the run did not end in time and was killed";
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.output, output);
  EXPECT_EQ(run.errors, errors);
}

// ---------------------------------------------------------------------------
// Rows.

TEST(EndToEndCompare, RowsOfADirectoryInByteOrder) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path("data"));
  for (const char* name : {"data/b.frq", "data/A.FRQ", "data/a.frq", "data/notes.txt"}) {
    dir.Write(name, OneOptimum);
  }
  dir.Write("data/t.frq", Singletons);
  const std::string rows = OneOptimumRow("A.FRQ") + OneOptimumRow("a.frq") +
                           OneOptimumRow("b.frq") + SingletonsRow("t.frq");
  // No path: the working directory, names bare.
  ExpectRun(RunBinary(Compare, dir.Path("data"), {}), 0, Header + rows, "");
  // A directory path: its names joined to it; a file of any name as given.
  const std::string joined = OneOptimumRow("data/A.FRQ") + OneOptimumRow("data/a.frq") +
                             OneOptimumRow("data/b.frq") + SingletonsRow("data/t.frq");
  for (const char* path : {"data", "data/"}) {
    SCOPED_TRACE(path);
    ExpectRun(RunBinary(Compare, dir.path(), {path, "data/notes.txt"}), 0,
              Header + joined + OneOptimumRow("data/notes.txt"), "");
  }
}

TEST(EndToEndCompare, EmptyDirectoryGivesTheHeader) {
  ScratchDir dir;
  dir.Write("notes.txt", OneOptimum);
  ExpectRun(RunBinary(Compare, dir.path(), {}), 0, Header, "");
}

// "NAME  ;  n ; k  ;  P  ;  B  ;  S" rows of frq-estimate's table, by name.
std::map<std::string, std::vector<std::string>> EstimateTableRows(const std::string& table) {
  std::map<std::string, std::vector<std::string>> rows;
  const std::vector<std::string> lines = Lines(table);
  for (size_t i = 1; i < lines.size(); ++i) {  // after the header
    std::vector<std::string> fields = TableFields(lines[i]);
    rows[fields[0]] = std::move(fields);
  }
  return rows;
}

TEST(EndToEndCompare, CensusAndPluginAreFrqEstimatesOwn) {
  ScratchDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(FRQ_EXAMPLES_DIR)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    dir.Write(entry.path().filename().string(), bytes.str());
  }
  // Beside the examples: both overflows, and counts that contradict
  // each other (a multiplicity listed twice; optima at multiplicity 0).
  dir.Write("census-overflow.frq", "25\r\n1 25\r\n");
  dir.Write("plugin-overflow.frq", "10\r\n1 40000\r\n");
  dir.Write("repeated.frq", "10\r\n2 1\r\n2 1\r\n6 1\r\n");
  dir.Write("zero.frq", "5\r\n0 4\r\n1 3\r\n2 1\r\n");

  const RunResult estimate = RunBinary(Estimate, dir.path(), {"table.txt"});
  ASSERT_EQ(estimate.status, 0);
  const std::map<std::string, std::vector<std::string>> expected =
      EstimateTableRows(*dir.Read("table.txt"));
  ASSERT_EQ(expected.size(), 8u);  // every file but broken.frq

  const RunResult compare = RunBinary(Compare, dir.path(), {});
  EXPECT_EQ(compare.status, 1);
  EXPECT_EQ(compare.errors, "frq-compare: broken.frq: " + FirstLineMessage + "\n");
  const std::vector<std::string> lines = Lines(compare.output);
  ASSERT_FALSE(lines.empty());
  size_t rows = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::vector<std::string> fields = CsvFields(line);
    SCOPED_TRACE(line);
    ASSERT_EQ(expected.count(fields[0]), 1u);
    const std::vector<std::string>& row = expected.at(fields[0]);
    EXPECT_EQ(fields[1], row[1]);                          // n
    EXPECT_EQ(fields[2], row[2]);                          // k
    EXPECT_EQ(fields[6], row[5] == "-1" ? "NA" : row[5]);  // census
    EXPECT_EQ(fields[9], row[3] == "-1" ? "NA" : row[3]);  // plug-in
    ++rows;
  }
  EXPECT_EQ(rows, expected.size());
  // The two overflows really are ones.
  EXPECT_EQ(expected.at("census-overflow.frq")[5], "-1");
  EXPECT_EQ(expected.at("plugin-overflow.frq")[3], "-1");
}

TEST(EndToEndCompare, NotesSayWhatAFileContradicts) {
  // One file of each kind the reader flags (frq-estimate's end-to-end test
  // has the same five); the notes are the last field. None has a count
  // that leaves a fit test a degree of freedom, nor enough restarts for the
  // test of equal basins to tell.
  const std::map<std::string, std::pair<const char*, std::string>> files = {
      {"after.frq",
       {"3\r\n1 3\r\n2 1\r\n",
        "data_after_n schnabel_overflow no_finite_mle interval_unbounded ace_undefined "
        "equal_basins_untested coverage_cannot_grow model_untested range_unbounded"}},
      {"exceed.frq",
       {"10\r\n3 2\r\n5 1\r\n", "counts_exceed_n equal_basins_untested model_untested"}},
      {"repeated.frq",
       {"4\r\n1 1\r\n1 2\r\n2 1\r\n",
        "multiplicity_repeated schnabel_overflow no_finite_mle interval_unbounded "
        "equal_basins_untested model_untested"}},
      {"short.frq",
       {"10\r\n2 3\r\n2 0\r\n4 1\r\n",
        "counts_short_of_n multiplicity_repeated equal_basins_untested model_untested"}},
      {"zero.frq",
       {"5\r\n0 5\r\n5 1\r\n",
        "multiplicity_zero schnabel_overflow no_finite_mle no_likelihood_interval "
        "equal_basins_untested model_untested"}},
      {"consistent.frq", {Singletons, "equal_basins_untested model_untested"}},
  };
  ScratchDir dir;
  for (const auto& [name, file] : files) dir.Write(name, file.first);
  const RunResult run = RunBinary(Compare, dir.path(), {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_EQ(lines.size(), files.size() + 1);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = CsvFields(lines[i]);
    SCOPED_TRACE(fields[0]);
    EXPECT_EQ(fields.back(), files.at(fields[0]).second);
  }
}

TEST(EndToEndCompare, AnyRestartCountUpTo2To31) {
  // frq-estimate refuses these; frq-compare gives every column but its two
  // estimates. 10^9 restarts: 10^8 optima found 3 times, 3 x 10^8 found
  // once, 2 x 10^8 found twice; the largest n, all on one optimum.
  ScratchDir dir;
  dir.Write("large.frq", "1000000000\r\n3 100000000\r\n1 300000000\r\n2 200000000\r\n");
  dir.Write("largest.frq", "2147483647\r\n2147483647 1\r\n");
  const RunResult run = RunBinary(Compare, dir.path(), {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> large = CsvFields(lines[1]);
  ASSERT_EQ(large.size(), 44u);
  EXPECT_EQ(large[0], "large.frq");
  EXPECT_EQ(large[1], "1000000000");
  EXPECT_EQ(large[2], "600000000");
  EXPECT_EQ(large[6], "NA");  // schnabel
  EXPECT_EQ(large[9], "NA");  // plugin
  // Three counts: every family tested at tau = 3 fails the fit test.
  EXPECT_EQ(large[43], "n_above_30000 model_rejected");
  EXPECT_EQ(large[42], "restart_more");
  for (size_t column = 1; column < 43; ++column) {
    // schnabel, plugin, and the model's own columns (model to model_high, model_c99)
    if (column == 6 || column == 9 || (column >= 29 && column <= 34) || column == 38) continue;
    EXPECT_NE(large[column], "NA") << "column " << column;
  }
  EXPECT_EQ(lines[2].rfind("largest.frq,2147483647,1,0,0,1,NA,1,1,NA,", 0), 0u) << lines[2];
}

TEST(EndToEndCompare, HostileNamesAreQuotedInTheCsvAndEscapedInMessages) {
  ScratchDir dir;
  const std::string names[] = {"a,b.frq", "cr\r.frq", "line\nbreak.frq", "say \"hi\".frq"};
  for (const std::string& name : names) dir.Write(name, OneOptimum);
  dir.Write("bad\x1b[2J\n.frq", Unreadable);
  ExpectRun(RunBinary(Compare, dir.path(), {}), 1,
            Header + OneOptimumRow("\"a,b.frq\"") + OneOptimumRow("\"cr\r.frq\"") +
                OneOptimumRow("\"line\nbreak.frq\"") + OneOptimumRow("\"say \"\"hi\"\".frq\""),
            "frq-compare: bad\\e[2J\\n.frq: " + FirstLineMessage + "\n");
}

// ---------------------------------------------------------------------------
// Errors and exit status.

TEST(EndToEndCompare, RefusedFilesGetALineAndNoRow) {
  ScratchDir dir;
  dir.Write("good.frq", OneOptimum);
  dir.Write("bad.frq", Unreadable);
  dir.Write("comma.frq", "10\r\n1,4\r\n");  // the reader has no message of its own
  std::filesystem::create_directory(dir.Path("sub.frq"));
  ExpectRun(RunBinary(Compare, dir.path(), {".", "missing.frq", "good.frq"}), 1,
            Header + OneOptimumRow("./good.frq") + OneOptimumRow("good.frq"),
            "frq-compare: ./bad.frq: " + FirstLineMessage + "\n" +
                "frq-compare: ./comma.frq: The data do not follow the input format (see file "
                "manual.txt).\n"
                "frq-compare: ./sub.frq: Is a directory\n"
                "frq-compare: missing.frq: No such file or directory\n");
}

TEST(EndToEndCompare, UsageErrorsEndWithStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"--output=a.csv"}, "unknown option '--output=a.csv'"},
      {{"-o"}, "option '-o' needs a FILE"},
      {{"-o", "a.csv", "-o", "b.csv"}, "option '-o' given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    ExpectRun(RunBinary(Compare, dir.path(), c.arguments), 2, "",
              "frq-compare: " + std::string(c.error) + "\n" + UsageTail);
    EXPECT_EQ(SortedNames(dir.path()), std::vector<std::string>{"one.frq"});
  }
}

TEST(EndToEndCompare, HelpAndVersion) {
  ScratchDir dir;
  const RunResult help = RunBinary(Compare, dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(help.output.rfind(UsageTail.substr(0, UsageTail.find("Try")), 0), 0u);
  for (const char* column : {"coverage",
                             "schnabel_low, schnabel_high",
                             "plugin",
                             "chao1, chao1_se, chao1_low, chao1_high",
                             "ace",
                             "jack1, jack1_se, jack2",
                             "census_mle",
                             "equal_basins_p",
                             "f3, f4",
                             "ichao1",
                             "ace_se",
                             "ace1",
                             "jack_bo, jack_order",
                             "more_restarts_c99",
                             "more_restarts_g90",
                             "model_tau, model_gof_p",
                             "model_estimate",
                             "model_low, model_high",
                             "at_least",
                             "range_low, range_high",
                             "model_c99, model_c99_high",
                             "best, best_method",
                             "verdict",
                             "notes",
                             "counts_exceed_n",
                             "jack2_below_k",
                             "model_untested",
                             "range_unbounded",
                             "--curves FILE",
                             "--curves-end M",
                             "--report FILE",
                             "--figures DIR",
                             "k_m_low, k_m_high",
                             "coverage_m_low, coverage_m_high"}) {
    EXPECT_NE(help.output.find(column), std::string::npos) << column;
  }
  ExpectRun(RunBinary(Compare, dir.path(), {"--version"}), 0,
            std::string("frq-compare ") + FRQ_VERSION + "\n", "");
}

TEST(EndToEndCompare, FailedStandardOutputEndsTheRun) {
  struct Case {
    Output output;
    const char* reason;
  };
  const Case cases[] = {{Output::DevFull, "No space left on device"},
                        {Output::ClosedPipe, "Broken pipe"},
                        {Output::Closed, "Bad file descriptor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    const RunResult run = RunBinary(Compare, dir.path(), {}, "", Input::Pipe, c.output);
    ExpectRun(run, 1, "", std::string("frq-compare: standard output: ") + c.reason + "\n");
  }
}

// ---------------------------------------------------------------------------
// The output file.

TEST(EndToEndCompare, OutputFileReplacesTheOldOneWhole) {
  for (const char* option : {"-o", "-oout.csv"}) {
    SCOPED_TRACE(option);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    dir.Write("bad.frq", Unreadable);
    dir.Write("out.csv", "an older table\n");
    std::vector<std::string> arguments{option};
    if (std::string(option) == "-o") arguments.push_back("out.csv");
    // A refused file is reported, and the table holds the other rows.
    ExpectRun(RunBinary(Compare, dir.path(), arguments), 1, "",
              "frq-compare: bad.frq: " + FirstLineMessage + "\n");
    EXPECT_EQ(dir.Read("out.csv"), Header + OneOptimumRow("one.frq"));
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"bad.frq", "one.frq", "out.csv"}));
  }
}

TEST(EndToEndCompare, OutputThatCannotBeWrittenLeavesNothing) {
  struct Case {
    const char* path;
    const char* reason;
  };
  const Case cases[] = {{"gone/out.csv", "No such file or directory"}, {"sub", "Is a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    std::filesystem::create_directory(dir.Path("sub"));
    ExpectRun(RunBinary(Compare, dir.path(), {"-o", c.path}), 1, "",
              "frq-compare: " + std::string(c.path) + ": " + c.reason + "\n");
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"one.frq", "sub"}));
    EXPECT_TRUE(SortedNames(dir.Path("sub")).empty());
  }
}

TEST(EndToEndCompare, InterruptedRunLeavesTheOldOutput) {
  // 30 files of 30000 singletons, the slowest kind (the first-repeat search
  // of the plug-in adds its sums of 30000 logarithms about 30 times, some
  // 16 ms a file), so that the run takes a while; a shell starts it, sends
  // SIGTERM shortly after and prints its exit status. Wherever the signal
  // lands (even after the end), out.csv is the old file or the whole new
  // one, and no temporary file stays.
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path("data"));
  for (int i = 0; i < 30; ++i) {
    dir.Write("data/f" + std::to_string(1000 + i) + ".frq", "30000\n1 30000\n");
  }
  dir.Write("out.csv", "old\n");
  const RunResult run =
      RunBinary("/bin/sh", dir.path(),
                {"-c",
                 "\"$0\" -o out.csv data & child=$!; sleep 0.05; kill -TERM $child 2>/dev/null; "
                 "wait $child; echo $?",
                 Compare});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("frq-compare"), std::string::npos) << run.errors;
  const std::string out = *dir.Read("out.csv");
  if (run.output == "143\n") {  // 128 + SIGTERM
    EXPECT_EQ(out, "old\n");
  } else {
    EXPECT_EQ(run.output, "0\n");
    EXPECT_EQ(out.rfind(Header, 0), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 31);
  }
  EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"data", "out.csv"}));
}

// ---------------------------------------------------------------------------
// Curves and report.

const std::string CurvesHeader =
    "file,m,method,k_m,k_m_low,k_m_high,coverage_m,coverage_m_low,coverage_m_high\n";

// The curve of OneOptimum: one optimum, seen by the first restart and by
// every one after it; complete, so without spread.
std::string OneOptimumCurve(const std::string& file, int end) {
  std::string rows;
  for (int m = 1; m <= std::max(end, 5); ++m) {
    const char* method = m < 5 ? "interpolated" : m == 5 ? "observed" : "extrapolated";
    rows += file + "," + std::to_string(m) + "," + method + ",1,1,1,1,1,1\n";
  }
  return rows;
}

TEST(EndToEndCompare, CurvesOfEveryFileBesideTheCsv) {
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  dir.Write("t.frq", Singletons);
  const RunResult run = RunBinary(Compare, dir.path(), {"--curves", "curves.csv"});
  ExpectRun(run, 0, Header + OneOptimumRow("one.frq") + SingletonsRow("t.frq"), "");
  const std::string curves = *dir.Read("curves.csv");
  ASSERT_EQ(curves.rfind(CurvesHeader + OneOptimumCurve("one.frq", 10), 0), 0u) << curves;
  // t.frq: n = 10 to 20, every m. At n, 7 -+ 1.96 sqrt(1.787234042553191489),
  // the coverage 23/35 -+ 1.96 sqrt(0.026678245766391663048198) and at 20
  // the value 8.886260042556861, all from mpmath (see
  // estimators/sampling_curve_test.cc).
  const std::vector<std::string> lines = Lines(curves);
  ASSERT_EQ(lines.size(), 1u + 10u + 20u);
  EXPECT_EQ(lines[11].rfind("t.frq,1,interpolated,1,", 0), 0u);
  EXPECT_EQ(lines[20],
            "t.frq,10,observed,7,4.379725530049888,9.620274469950113,"
            "0.6571428571428571,0.33700671589015474,0.9772789983955595");
  EXPECT_EQ(lines[30].rfind("t.frq,20,extrapolated,8.88626004255686", 0), 0u);
}

TEST(EndToEndCompare, CurvesEndWhereAsked) {
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  for (const auto& [end, points] : {std::pair<const char*, int>{"7", 7}, {"3", 5}, {"5", 5}}) {
    SCOPED_TRACE(end);
    const RunResult run =
        RunBinary(Compare, dir.path(), {"--curves-end", end, "--curves=c.csv", "one.frq"});
    ExpectRun(run, 0, Header + OneOptimumRow("one.frq"), "");
    EXPECT_EQ(dir.Read("c.csv"), CurvesHeader + OneOptimumCurve("one.frq", points));
  }
}

TEST(EndToEndCompare, CsvCurvesAndReportTogether) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path("data"));
  dir.Write("data/one.frq", OneOptimum);
  dir.Write("data/<b>x&y.frq", Singletons);
  dir.Write("data/bad.frq", Unreadable);
  dir.Write("r.html", "an older report\n");
  const RunResult run = RunBinary(
      Compare, dir.path(), {"data", "-o", "out.csv", "--report", "r.html", "--curves", "c.csv"});
  // A refused file is reported and left out of all three.
  ExpectRun(run, 1, "", "frq-compare: data/bad.frq: " + FirstLineMessage + "\n");
  EXPECT_EQ(dir.Read("out.csv"),
            Header + SingletonsRow("data/<b>x&y.frq") + OneOptimumRow("data/one.frq"));
  const std::string curves = *dir.Read("c.csv");
  EXPECT_EQ(Lines(curves).size(), 1u + 20u + 10u);
  EXPECT_NE(curves.find(OneOptimumCurve("data/one.frq", 10)), std::string::npos);
  const std::string report = *dir.Read("r.html");
  EXPECT_EQ(report.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_EQ(report.find("<b>"), std::string::npos);
  EXPECT_NE(report.find("data/&lt;b&gt;x&amp;y.frq"), std::string::npos);
  EXPECT_NE(report.find("data/one.frq"), std::string::npos);
  EXPECT_EQ(report.find("bad.frq"), std::string::npos);
  EXPECT_NE(report.find("2 files read."), std::string::npos);
  EXPECT_EQ(SortedNames(dir.path()),
            (std::vector<std::string>{"c.csv", "data", "out.csv", "r.html"}));
}

TEST(EndToEndCompare, AnOutputThatCannotBeMadeLeavesNone) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"-o", "out.csv", "--curves", "gone/c.csv"}, "gone/c.csv: No such file or directory"},
      {{"--curves", "c.csv", "--report", "sub"}, "sub: Is a directory"},
      {{"--report", "gone/r.html", "-o", "out.csv"}, "gone/r.html: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    std::filesystem::create_directory(dir.Path("sub"));
    ExpectRun(RunBinary(Compare, dir.path(), c.arguments), 1, "",
              std::string("frq-compare: ") + c.message + "\n");
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"one.frq", "sub"}));
    EXPECT_TRUE(SortedNames(dir.Path("sub")).empty());
  }
}

// ---------------------------------------------------------------------------
// The outputs as a set.

// Any two outputs in one file, however spelt (or one in standard output's
// file, where the CSV goes without -o), are a usage error before anything
// is read: bad.frq, which would get a line if it were read, gets none, and
// nothing is written.
TEST(EndToEndCompare, OutputsInOneFileAreAUsageError) {
  ScratchDir dir;
  const std::string absolute = dir.Path("a.csv");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"-o", "a.csv", "--curves", "./a.csv"},
       "options '-o' and '--curves' name one file: a.csv and ./a.csv"},
      {{"-o", "a.csv", "--report", "sub/../a.csv"},
       "options '-o' and '--report' name one file: a.csv and sub/../a.csv"},
      {{"--report", "a.csv", "--curves", "link"},
       "options '--curves' and '--report' name one file: link and a.csv"},
      {{"-o", "hard", "--curves", "a.csv"},
       "options '-o' and '--curves' name one file: hard and a.csv"},
      {{"-o", absolute, "--report", "a.csv"},
       "options '-o' and '--report' name one file: " + absolute + " and a.csv"},
      // Files not there yet: one name in one directory.
      {{"-o", "new.csv", "--curves", "./new.csv"},
       "options '-o' and '--curves' name one file: new.csv and ./new.csv"},
      {{"-o", "dangling", "--report", "new.csv"},
       "options '-o' and '--report' name one file: dangling and new.csv"},
      {{"--curves", "sub/new.csv", "--report", "to-sub/new.csv"},
       "options '--curves' and '--report' name one file: sub/new.csv and to-sub/new.csv"},
      // Standard output (a pipe here), by "-" and by its link.
      {{"-o", "-", "--curves", "/dev/stdout"},
       "options '-o' and '--curves' name one file: standard output and /dev/stdout"},
      {{"--report", "/proc/self/fd/1"},
       "option '--report' names the file of standard output, where the CSV goes without '-o'"},
      {{"-o", "-", "--report", "-"}, "options '-o' and '--report' both name standard output"},
      {{"--curves", "-"},
       "option '--curves' names standard output, where the CSV goes without '-o'"},
      {{"-", "-o", "out.csv", "-"}, "'-' (standard input) given twice"},
  };
  dir.Write("bad.frq", Unreadable);
  dir.Write("a.csv", "old\n");
  std::filesystem::create_directory(dir.Path("sub"));
  ASSERT_EQ(::symlink("a.csv", dir.Path("link").c_str()), 0);
  ASSERT_EQ(::link(dir.Path("a.csv").c_str(), dir.Path("hard").c_str()), 0);
  ASSERT_EQ(::symlink("sub", dir.Path("to-sub").c_str()), 0);
  ASSERT_EQ(::symlink("new.csv", dir.Path("dangling").c_str()), 0);
  const std::vector<std::string> names = SortedNames(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("bad.frq");
    ExpectRun(RunBinary(Compare, dir.path(), arguments, OneOptimum), 2, "",
              "frq-compare: " + c.error + "\n" + UsageTail);
    EXPECT_EQ(SortedNames(dir.path()), names);
    EXPECT_TRUE(SortedNames(dir.Path("sub")).empty());
    EXPECT_EQ(dir.Read("a.csv"), "old\n");
  }
}

// A full device among the outputs is written before any file takes its
// place: every file stays as it was, and each output is named.
TEST(EndToEndCompare, FullDeviceAmongTheOutputsLeavesEveryFile) {
  struct Case {
    std::vector<std::string> arguments;
    Output output;
    std::string errors;
  };
  const Case cases[] = {
      {{"-o", "out.csv", "--curves", "/dev/full", "--report", "r.html"},
       Output::Pipe,
       "frq-compare: /dev/full: No space left on device\n"
       "frq-compare: out.csv: left as it was\n"
       "frq-compare: r.html: left as it was\n"},
      {{"--report", "new.html", "-o", "/dev/full"},
       Output::Pipe,
       "frq-compare: /dev/full: No space left on device\n"
       "frq-compare: new.html: not written\n"},
      {{"--curves", "new.csv", "-o", "-"},
       Output::DevFull,
       "frq-compare: standard output: No space left on device\n"
       "frq-compare: new.csv: not written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    dir.Write("out.csv", "old csv\n");
    dir.Write("r.html", "old report\n");
    ExpectRun(RunBinary(Compare, dir.path(), c.arguments, "", Input::Pipe, c.output), 1, "",
              c.errors);
    EXPECT_EQ(dir.Read("out.csv"), "old csv\n");
    EXPECT_EQ(dir.Read("r.html"), "old report\n");
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"one.frq", "out.csv", "r.html"}));
  }
}

// Something happens to the third output's directory while the run reads
// its last file (standard input, held open until then): it is made
// read-only, so that no file can be named there, and every output stays
// as it was; or the third's file is made a directory, which no file can
// replace, and the two before it are replaced. Either way each output is
// named. The run is an ordinary user's, since permissions do not bind
// root, with the program copied where that user can reach it.
TEST(EndToEndCompare, FailedCommitNamesWhatWasReplaced) {
  struct Case {
    const char* what;
    void (*meddle)(const ScratchDir& dir);
    std::string errors;
    bool replaced;
  };
  const Case cases[] = {
      {"a read-only directory",
       [](const ScratchDir& dir) { ASSERT_EQ(::chmod(dir.Path("work/sub").c_str(), 0555), 0); },
       "frq-compare: sub/r.html: Permission denied\n"
       "frq-compare: out.csv: left as it was\n"
       "frq-compare: c.csv: left as it was\n",
       false},
      {"a directory in the file's place",
       [](const ScratchDir& dir) {
         ASSERT_EQ(::unlink(dir.Path("work/sub/r.html").c_str()), 0);
         ASSERT_EQ(::mkdir(dir.Path("work/sub/r.html").c_str(), 0755), 0);
       },
       "frq-compare: sub/r.html: Is a directory\n"
       "frq-compare: out.csv: replaced\n"
       "frq-compare: c.csv: replaced\n",
       true},
  };
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.Path("bin").c_str(), 0755), 0);
    std::filesystem::copy_file(Compare, dir.Path("bin/frq-compare"));
    dir.Write("work/bad.frq", Unreadable);
    dir.Write("work/out.csv", "old csv\n");
    dir.Write("work/c.csv", "old curves\n");
    dir.Write("work/sub/r.html", "old report\n");
    if (root) {
      for (const char* name :
           {"work", "work/bad.frq", "work/out.csv", "work/c.csv", "work/sub", "work/sub/r.html"}) {
        ASSERT_EQ(::chown(dir.Path(name).c_str(), 65534, 65534), 0) << name;
      }
    }
    RunOptions other_user;
    other_user.unprivileged = true;
    Child child(dir.Path("bin/frq-compare"), dir.Path("work"),
                {"-o", "out.csv", "--curves", "c.csv", "--report", "sub/r.html", "bad.frq", "-"},
                Input::Pipe, Output::Pipe, other_user);
    // bad.frq is read before standard input: its line says the outputs
    // are made.
    const std::string refused = "frq-compare: bad.frq: " + FirstLineMessage + "\n";
    ASSERT_TRUE(child.WaitForErrors(refused));
    c.meddle(dir);
    child.WriteInput(Singletons);
    child.CloseInput();
    const RunResult run = child.Finish();
    ::chmod(dir.Path("work/sub").c_str(), 0755);
    ExpectRun(run, 1, "", refused + c.errors);
    EXPECT_EQ(dir.Read("work/out.csv"),
              c.replaced ? Header + SingletonsRow("-") : std::string("old csv\n"));
    const std::string curves = *dir.Read("work/c.csv");
    if (c.replaced) {
      EXPECT_EQ(curves.rfind(CurvesHeader + "-,1,interpolated,1,", 0), 0u) << curves;
    } else {
      EXPECT_EQ(curves, "old curves\n");
    }
    EXPECT_EQ(SortedNames(dir.Path("work")),
              (std::vector<std::string>{"bad.frq", "c.csv", "out.csv", "sub"}));
    EXPECT_EQ(SortedNames(dir.Path("work/sub")), std::vector<std::string>{"r.html"});
  }
}

// A name ending in ".frq" is refused for every output, there or not.
TEST(EndToEndCompare, FrequencyFileNamesAreRefusedAsOutputs) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--report", "x.FRQ"},
       "x.FRQ: not written: a name ending in .frq is for frequency files only"},
      {{"-o", "new.frq"},
       "new.frq: not written: a name ending in .frq is for frequency files only"},
      {{"-o", "out.csv", "--curves", "c.Frq"},
       "c.Frq: not written: a name ending in .frq is for frequency files only"},
      {{"--report", "to-new"},
       "to-new: not written: a name ending in .frq is for frequency files only"},
      {{"--report", "old.FRQ"}, "old.FRQ: not replaced: it is a frequency file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    dir.Write("old.FRQ", "an old page\n");
    ASSERT_EQ(::symlink("new.frq", dir.Path("to-new").c_str()), 0);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("one.frq");
    ExpectRun(RunBinary(Compare, dir.path(), arguments), 1, "",
              "frq-compare: " + std::string(c.error) + "\n");
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"old.FRQ", "one.frq", "to-new"}));
    EXPECT_EQ(dir.Read("old.FRQ"), "an old page\n");
  }
}

// ---------------------------------------------------------------------------
// Standard input and output.

// `binary` run in `dir` on a new pseudo-terminal (its standard input,
// output and error), which `typed` is typed into; what the terminal showed
// (the typed text echoed too) and the exit status, or -1.
std::pair<std::string, int> RunOnTerminal(const std::string& binary, const std::string& dir,
                                          const std::vector<std::string>& arguments,
                                          const std::string& typed) {
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return {"forkpty failed", -1};
  (void)!::write(terminal, typed.data(), typed.size());
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 1000) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) break;  // EIO: the program and its terminal are gone
      shown.append(buffer, static_cast<size_t>(got));
    }
    if (std::chrono::steady_clock::now() > deadline) ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(terminal);
  return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(EndToEndCompare, DashReadsStandardInputAndNamesItDash) {
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  dir.Write("t.frq", Singletons);
  // A pipe, beside a file.
  ExpectRun(RunBinary(Compare, dir.path(), {"one.frq", "-"}, Singletons), 0,
            Header + OneOptimumRow("one.frq") + SingletonsRow("-"), "");
  // A file, from where standard input stands (after its first line here).
  dir.Write("both", std::string("a line before\n") + Singletons);
  ExpectRun(RunBinary("/bin/sh", dir.path(), {"-c", "(read -r skipped; \"$0\" -) < both", Compare}),
            0, Header + SingletonsRow("-"), "");
  // A terminal, read to its end (Ctrl-D); the row as the terminal shows it.
  const auto [shown, status] = RunOnTerminal(Compare, dir.path(), {"-"}, "10\n1 4\n2 3\n\x04");
  EXPECT_EQ(status, 0) << shown;
  std::string row = SingletonsRow("-");
  row.insert(row.size() - 1, "\r");  // the terminal ends a line with CR LF
  EXPECT_NE(shown.find(row), std::string::npos) << shown;
  // A file read on standard input is one of the run's inputs: no output.
  dir.Write("data.txt", Singletons);
  ExpectRun(RunBinary("/bin/sh", dir.path(), {"-c", "\"$0\" -o data.txt - < data.txt", Compare}), 1,
            "", "frq-compare: data.txt: not replaced: it is the frequency file -\n");
  EXPECT_EQ(dir.Read("data.txt"), Singletons);
  // What the reader refuses on standard input is named "-".
  ExpectRun(RunBinary(Compare, dir.path(), {"-"}, Unreadable), 1, Header,
            "frq-compare: -: " + FirstLineMessage + "\n");
}

TEST(EndToEndCompare, DashWritesAnOutputToStandardOutputWhole) {
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  ExpectRun(RunBinary(Compare, dir.path(), {"-o", "-", "one.frq"}), 0,
            Header + OneOptimumRow("one.frq"), "");
  ExpectRun(RunBinary(Compare, dir.path(), {"-o", "out.csv", "--curves", "-", "one.frq"}), 0,
            CurvesHeader + OneOptimumCurve("one.frq", 10), "");
  EXPECT_EQ(dir.Read("out.csv"), Header + OneOptimumRow("one.frq"));
  const RunResult report =
      RunBinary(Compare, dir.path(), {"--report", "-", "-o", "out.csv", "one.frq"});
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.output.rfind("<!DOCTYPE html>\n", 0), 0u);
  // Written at the end, as a file is: not at all when a path is missing.
  ExpectRun(RunBinary(Compare, dir.path(), {"-o", "-", "one.frq", "gone.frq"}), 1, "",
            "frq-compare: gone.frq: No such file or directory\n"
            "frq-compare: standard output: not written: not every path given could be read\n");
}

TEST(EndToEndCompare, RestartsBeyondTheRangeGetTheirReason) {
  ScratchDir dir;
  dir.Write("big.frq", "3000000000\r\n1 3000000000\r\n");
  dir.Write("huge.frq", "+00099999999999999999999 restarts\r\n");
  dir.Write("ten.frq", "ten\r\n");
  ExpectRun(RunBinary(Compare, dir.path(), {}), 1, Header,
            "frq-compare: big.frq: The number of restarts 3000000000 is beyond 2147483647, the "
            "most frq-compare reads.\n"
            "frq-compare: huge.frq: The number of restarts 99999999999999999999 is beyond "
            "2147483647, the most frq-compare reads.\n"
            "frq-compare: ten.frq: " +
                FirstLineMessage + "\n");
  // frq-estimate keeps its own words.
  ScratchDir one;
  one.Write("big.frq", "3000000000\r\n1 3000000000\r\n");
  const RunResult estimate = RunBinary(Estimate, one.path(), {"t.txt"}, "", Input::DevNull);
  EXPECT_EQ(estimate.status, 0);
  EXPECT_NE(estimate.output.find("\r\n" + FirstLineMessage + "\r\nThe data in file big.frq"),
            std::string::npos)
      << estimate.output;
}

// ---------------------------------------------------------------------------
// Figures.

// The names of a file's three figures.
std::vector<std::string> FiguresOf(const std::string& stem) {
  return {stem + ".coverage.svg", stem + ".estimates.svg", stem + ".sampling.svg"};
}

TEST(EndToEndCompare, FiguresOfEveryFileAndTheOverviewsTakeTheirPlacesTogether) {
  ScratchDir dir;
  dir.Write("data/one.frq", OneOptimum);
  dir.Write("data/<b>x&y.frq", Singletons);
  dir.Write("data/bad.frq", Unreadable);
  const RunResult run =
      RunBinary(Compare, dir.path(), {"data", "-o", "out.csv", "--figures", "figs"});
  // A refused file is reported and has no figure; the CSV is as ever.
  ExpectRun(run, 1, "", "frq-compare: data/bad.frq: " + FirstLineMessage + "\n");
  EXPECT_EQ(dir.Read("out.csv"),
            Header + SingletonsRow("data/<b>x&y.frq") + OneOptimumRow("data/one.frq"));
  // Named after the files (the folder they share dropped, made safe), no
  // hidden directory left.
  std::vector<std::string> names = FiguresOf("_b_x_y");
  for (const std::string& name : FiguresOf("one")) names.push_back(name);
  names.push_back("overview-scaled.svg");
  names.push_back("overview.svg");
  ASSERT_EQ(SortedNames(dir.Path("figs")), names);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string svg = *dir.Read("figs/" + name);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", 0), 0u);
    EXPECT_EQ(svg.find("class="), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  }
  const std::string overview = *dir.Read("figs/overview.svg");
  EXPECT_EQ(overview.find("<b>"), std::string::npos);
  EXPECT_NE(overview.find(">data/&lt;b&gt;x&amp;y.frq</text>"), std::string::npos);
  EXPECT_NE(overview.find(">data/one.frq</text>"), std::string::npos);

  // A run that could not read every path leaves the directory as it was, or
  // makes none.
  const std::string before = *dir.Read("figs/one.sampling.svg");
  dir.Write("data/one.frq", Singletons);
  for (const auto& [figures, fate] :
       {std::pair<const char*, const char*>{"figs", "left as it was"}, {"new", "not written"}}) {
    SCOPED_TRACE(figures);
    ExpectRun(RunBinary(Compare, dir.path(),
                        {"data/one.frq", "gone.frq", "-o", "out.csv", "--figures", figures}),
              1, "",
              "frq-compare: gone.frq: No such file or directory\n"
              "frq-compare: out.csv: left as it was: not every path given could be read\n"
              "frq-compare: " +
                  std::string(figures) + ": " + fate + ": not every path given could be read\n");
  }
  EXPECT_EQ(dir.Read("figs/one.sampling.svg"), before);
  EXPECT_EQ(SortedNames(dir.Path("figs")), names);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("new")));
}

TEST(EndToEndCompare, AFiguresDirectoryThatCannotTakeThemIsRefusedBeforeAnythingIsRead) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--figures", "file.txt"}, "file.txt: Not a directory"},
      {{"--figures", "gone/figs"}, "gone/figs: No such file or directory"},
      {{"--figures", "figs.Frq"},
       "figs.Frq: not written: a name ending in .frq is for frequency files only"},
      // A directory where a figure goes.
      {{"--figures", "taken"}, "taken/one.sampling.svg: not replaced: Is a directory"},
      // An input where a figure goes: the stems are "one" and
      // "figs_one.sampling.svg".
      {{"--figures", "figs", "figs/one.sampling.svg"},
       "figs/one.sampling.svg: not replaced: it is a frequency file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    dir.Write("bad.frq", Unreadable);  // it would get a line if it were read
    dir.Write("file.txt", "a file\n");
    dir.Write("figs/one.sampling.svg", OneOptimum);
    std::filesystem::create_directories(dir.Path("taken/one.sampling.svg"));
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("one.frq");
    arguments.push_back("bad.frq");
    ExpectRun(RunBinary(Compare, dir.path(), arguments), 1, "",
              "frq-compare: " + std::string(c.error) + "\n");
    EXPECT_EQ(SortedNames(dir.path()),
              (std::vector<std::string>{"bad.frq", "figs", "file.txt", "one.frq", "taken"}));
    EXPECT_EQ(SortedNames(dir.Path("figs")), std::vector<std::string>{"one.sampling.svg"});
    EXPECT_EQ(SortedNames(dir.Path("taken")), std::vector<std::string>{"one.sampling.svg"});
  }
  // As an output among the others.
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  std::filesystem::create_directory(dir.Path("sub"));
  ASSERT_EQ(::symlink("sub", dir.Path("to-sub").c_str()), 0);
  const std::pair<std::vector<std::string>, std::string> usage[] = {
      {{"--figures", "-"}, "option '--figures' needs a directory, not '-'"},
      {{"-o", "a", "--figures", "a"}, "options '-o' and '--figures' name the same FILE"},
      {{"--report", "to-sub", "--figures", "sub"},
       "options '--report' and '--figures' name one file: to-sub and sub"},
  };
  for (const auto& [arguments, error] : usage) {
    SCOPED_TRACE(error);
    ExpectRun(RunBinary(Compare, dir.path(), arguments), 2, "",
              "frq-compare: " + error + "\n" + UsageTail);
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"one.frq", "sub", "to-sub"}));
    EXPECT_TRUE(SortedNames(dir.Path("sub")).empty());
  }
}

// ---------------------------------------------------------------------------
// Pictures, as a browser and a renderer draw them.

// A program on PATH, where the machine has it.
std::optional<std::string> Tool(std::initializer_list<const char*> names) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    for (const char* name : names) {
      const std::filesystem::path candidate = std::filesystem::path(directory) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return std::nullopt;
}

// Debian's chromium.
std::optional<std::string> Chromium() { return Tool({"chromium", "chromium-browser"}); }

// Headless Chromium in `dir` with `arguments` after its own. The machine's
// network is closed, and the pages need none: every fetch, update and sync
// the browser would start on its own is off.
RunResult RunChromium(const std::string& chromium, const std::string& dir,
                      const std::vector<std::string>& arguments) {
  ScratchDir profile;
  std::vector<std::string> all = {"--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--disable-quic",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + profile.path()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunBinary(chromium, dir, all);
}

#ifdef FRQ_HAVE_PNG
struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> rgb;

  // How many pixels `wanted` holds of.
  template <typename Wanted>
  size_t Count(Wanted wanted) const {
    size_t count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) count += wanted(&rgb[i]) ? 1 : 0;
    return count;
  }
};

::testing::AssertionResult ReadPicture(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return ::testing::AssertionFailure() << path << ": " << image.message;
  }
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    return ::testing::AssertionFailure() << path << ": " << image.message;
  }
  picture.width = image.width;
  picture.height = image.height;
  return ::testing::AssertionSuccess();
}

// A colour within a few steps of (r, g, b); dark; not near white.
auto Near(int r, int g, int b) {
  return [=](const unsigned char* p) {
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
  };
}
bool Dark(const unsigned char* p) { return p[0] < 90 && p[1] < 90 && p[2] < 90; }
bool Ink(const unsigned char* p) { return p[0] < 200 || p[1] < 200 || p[2] < 200; }
#endif

TEST(EndToEndCompare, ReportRendersInABrowser) {
#ifndef FRQ_HAVE_PNG
  GTEST_SKIP() << "libpng was not found when the tests were configured "
                  "(packaging/install-test-tools installs libpng-dev)";
#else
  const std::optional<std::string> chromium = Chromium();
  if (!chromium) {
    GTEST_SKIP() << "chromium not found on PATH (packaging/install-test-tools installs it)";
  }
  ScratchDir dir;
  dir.Write("t.frq", Singletons);
  dir.Write("one.frq", OneOptimum);
  ASSERT_EQ(RunBinary(Compare, dir.path(), {"-o", "out.csv", "--report", "r.html"}).status, 0);
  const RunResult browser =
      RunChromium(*chromium, dir.path(),
                  {"--window-size=1100,2400", "--screenshot=" + dir.Path("r.png"),
                   "file://" + dir.Path("r.html")});
  ASSERT_EQ(browser.status, 0) << browser.errors;
  Picture page;
  ASSERT_TRUE(ReadPicture(dir.Path("r.png"), page));
  EXPECT_EQ(page.width, 1100u);
  EXPECT_EQ(page.height, 2400u);
  // Text and tables darken part of the page; the plots' curve (#133e7c),
  // band (#bcd0ea) and the overview's first two files (#0072b2, #d55e00)
  // show that the SVG was drawn with its styles.
  const size_t total = page.rgb.size() / 3;
  EXPECT_GT(page.Count(Ink), total / 100);
  EXPECT_GT(page.Count(Near(0x13, 0x3e, 0x7c)), 300u);
  EXPECT_GT(page.Count(Near(0xbc, 0xd0, 0xea)), 1000u);
  EXPECT_GT(page.Count(Near(0x00, 0x72, 0xb2)), 100u);
  EXPECT_GT(page.Count(Near(0xd5, 0x5e, 0x00)), 30u);
#endif
}

// A figure stands alone: Chromium and rsvg-convert draw it alike, the curve
// in its colour and the text dark on white.
TEST(EndToEndCompare, FiguresRenderAlikeInChromiumAndRsvgConvert) {
#ifndef FRQ_HAVE_PNG
  GTEST_SKIP() << "libpng was not found when the tests were configured "
                  "(packaging/install-test-tools installs libpng-dev)";
#else
  const std::optional<std::string> chromium = Chromium();
  const std::optional<std::string> rsvg = Tool({"rsvg-convert"});
  if (!chromium || !rsvg) {
    GTEST_SKIP() << "chromium or rsvg-convert not found on PATH (packaging/install-test-tools "
                    "installs them)";
  }
  ScratchDir dir;
  dir.Write("t.frq", Singletons);
  dir.Write("one.frq", OneOptimum);
  ASSERT_EQ(RunBinary(Compare, dir.path(), {"-o", "out.csv", "--figures", "figs"}).status, 0);
  struct Figure {
    const char* name;
    int width, height;
    std::function<bool(const unsigned char*)> colour;  // of its curves
    int title_x, title_y;  // the middle and the baseline of the x axis's title
  };
  const Figure figures[] = {
      {"t.sampling.svg", 440, 320, Near(0x13, 0x3e, 0x7c), 242, 300},
      {"t.coverage.svg", 360, 320, Near(0x13, 0x3e, 0x7c), 199, 300},
      {"overview.svg", 440, 328, Near(0x00, 0x72, 0xb2), 242, 274},
  };
  for (const Figure& figure : figures) {
    SCOPED_TRACE(figure.name);
    const std::string svg = dir.Path(std::string("figs/") + figure.name);
    const std::string size = std::to_string(figure.width) + "," + std::to_string(figure.height);
    ASSERT_EQ(RunBinary(*rsvg, dir.path(), {"-o", dir.Path("rsvg.png"), svg}).status, 0);
    const RunResult browser = RunChromium(
        *chromium, dir.path(),
        {"--window-size=" + size, "--screenshot=" + dir.Path("chromium.png"), "file://" + svg});
    ASSERT_EQ(browser.status, 0) << browser.errors;
    Picture drawn[2];
    ASSERT_TRUE(ReadPicture(dir.Path("rsvg.png"), drawn[0]));
    ASSERT_TRUE(ReadPicture(dir.Path("chromium.png"), drawn[1]));
    for (const Picture& picture : drawn) {
      ASSERT_EQ(picture.width, static_cast<unsigned>(figure.width));
      ASSERT_EQ(picture.height, static_cast<unsigned>(figure.height));
      const size_t total = picture.rgb.size() / 3;
      // On white, not blank: the text and the axes dark, the curve drawn.
      EXPECT_GT(picture.Count([](const unsigned char* p) {
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
      }),
                total / 2);
      EXPECT_GT(picture.Count(Dark), 400u);
      EXPECT_GT(picture.Count(figure.colour), 150u);
      // Where they belong: the x axis's title "restarts" under the plot,
      // and the black point of the 10 restarts and 7 optima observed, at 58 + 368
      // * 10/100 = 94.8 across and 262 - 216 * 7/20 = 186.4 down (the axes
      // to 10 n, the effort's upper end lying beyond 100 n, and 20 optima:
      // report_test.cc, report_plots_test.cc).
      const auto dark_in = [&](int left, int top, int right, int bottom) {
        size_t dark = 0;
        for (int y = top; y <= bottom; ++y) {
          for (int x = left; x <= right; ++x) {
            dark += Dark(&picture.rgb[3 * static_cast<size_t>(y * figure.width + x)]) ? 1 : 0;
          }
        }
        return dark;
      };
      EXPECT_GT(dark_in(figure.title_x - 25, figure.title_y - 11, figure.title_x + 25,
                        figure.title_y + 1),
                40u);
      if (std::string(figure.name) == "t.sampling.svg") {
        EXPECT_GT(dark_in(92, 184, 97, 189), 20u);
        EXPECT_EQ(dark_in(300, 100, 330, 130), 0u);  // above the curve: nothing dark
      }
    }
    // Alike: a pixel of either has one of nearly its colour in the other
    // within a pixel of it (the renderers smooth the edges of lines and
    // letters each its own way), but for a few.
    const auto unmatched = [&](const Picture& a, const Picture& b) {
      size_t count = 0;
      const int w = static_cast<int>(a.width), h = static_cast<int>(a.height);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const unsigned char* p = &a.rgb[3 * static_cast<size_t>(y * w + x)];
          bool found = false;
          for (int dy = -1; dy <= 1 && !found; ++dy) {
            for (int dx = -1; dx <= 1 && !found; ++dx) {
              if (x + dx < 0 || x + dx >= w || y + dy < 0 || y + dy >= h) continue;
              const unsigned char* q = &b.rgb[3 * static_cast<size_t>((y + dy) * w + x + dx)];
              found = std::abs(p[0] - q[0]) <= 64 && std::abs(p[1] - q[1]) <= 64 &&
                      std::abs(p[2] - q[2]) <= 64;
            }
          }
          count += found ? 0 : 1;
        }
      }
      return count;
    };
    const size_t pixels = drawn[0].rgb.size() / 3;
    EXPECT_LT(unmatched(drawn[0], drawn[1]), pixels / 100);
    EXPECT_LT(unmatched(drawn[1], drawn[0]), pixels / 100);
  }
#endif
}

// ---------------------------------------------------------------------------
// A report of many files: the sections its script draws on demand.

// The section `id` of the page as Chromium holds it, opened at `id`: its
// markup, the spaces between tags dropped, the id and `name` replaced by
// "ID" and "NAME".
std::string OpenedSection(const std::string& chromium, const ScratchDir& dir,
                          const std::string& page, const std::string& id, const std::string& name) {
  const RunResult dump =
      RunChromium(chromium, dir.path(), {"--dump-dom", "file://" + dir.Path(page) + "#" + id});
  EXPECT_EQ(dump.status, 0) << dump.errors;
  const std::string open = "<section class=\"file\" id=\"" + id + "\">";
  const size_t begin = dump.output.find(open);
  if (begin == std::string::npos) return "no section " + id;
  std::string section = dump.output.substr(
      begin + open.size(), dump.output.find("</section>", begin) - begin - open.size());
  std::string squeezed;
  for (size_t i = 0; i < section.size(); ++i) {
    if (section[i] == '>') {
      squeezed += '>';
      size_t next = i + 1;
      while (next < section.size() && (section[next] == '\n' || section[next] == ' ')) ++next;
      if (next < section.size() && section[next] == '<') i = next - 1;
      continue;
    }
    squeezed += section[i];
  }
  for (size_t at = squeezed.find(name); at != std::string::npos; at = squeezed.find(name, at)) {
    squeezed.replace(at, name.size(), "NAME");
  }
  return squeezed;
}

// Two markups alike: the same text, the numbers of their tags' attributes
// (coordinates) within `tolerance` of each other, every other number (the
// words, the labels, the titles) the same.
::testing::AssertionResult Alike(const std::string& a, const std::string& b, double tolerance) {
  size_t i = 0, j = 0;
  bool in_tag = false;
  while (i < a.size() && j < b.size()) {
    if (a[i] == '<') in_tag = true;
    if (a[i] == '>') in_tag = false;
    const auto number = [](const std::string& s, size_t at) {
      return std::isdigit(static_cast<unsigned char>(s[at])) ||
             (s[at] == '-' && at + 1 < s.size() &&
              std::isdigit(static_cast<unsigned char>(s[at + 1])));
    };
    if (number(a, i) && number(b, j)) {
      size_t end_a = 0, end_b = 0;
      const double x = std::stod(a.substr(i), &end_a);
      const double y = std::stod(b.substr(j), &end_b);
      if (std::fabs(x - y) > (in_tag ? tolerance : 0)) {
        return ::testing::AssertionFailure()
               << a.substr(i, end_a) << " against " << b.substr(j, end_b) << " after "
               << a.substr(i > 120 ? i - 120 : 0, std::min<size_t>(i, 120));
      }
      i += end_a;
      j += end_b;
      continue;
    }
    if (a[i] != b[j]) {
      return ::testing::AssertionFailure() << "\n"
                                           << a.substr(i, 160) << "\nagainst\n"
                                           << b.substr(j, 160);
    }
    ++i;
    ++j;
  }
  if (i != a.size() || j != b.size()) return ::testing::AssertionFailure() << "lengths differ";
  return ::testing::AssertionSuccess();
}

// The page's script draws a file it does not hold from that file's record
// as frq-compare draws the files it holds: the same elements, attributes and
// words, the coordinates within the record's steps (a 4096th of the axis).
TEST(EndToEndCompare, SectionsOpenedOnDemandAreDrawnAsThePageDrawsThem) {
  const std::optional<std::string> chromium = Chromium();
  if (!chromium) {
    GTEST_SKIP() << "chromium not found on PATH (packaging/install-test-tools installs it)";
  }
  // Three kinds of file, in the order of their names: restart more with the
  // effort far beyond the axes, enough, and restart more with the effort
  // within them (jack1 7.625, a tie to round).
  const std::pair<const char*, const char*> kinds[] = {
      {"beyond", "2000\n1 1900\n2 2\n96 1\n"},
      {"enough", OneOptimum},
      {"more", "8\n1 3\n2 1\n3 1\n"},
  };
  ScratchDir dir;
  for (const auto& [name, text] : kinds) {
    dir.Write(std::string("few/") + name + ".frq", text);
    dir.Write(std::string("many/") + name + ".frq", text);
  }
  // 200 files whose need cannot be told: drawn in the page before the
  // others ("u" sorts after the three names).
  for (int i = 0; i < 200; ++i)
    dir.Write("many/u" + std::to_string(1000 + i) + ".frq", "25\n1 25\n");
  ASSERT_EQ(RunBinary(Compare, dir.path(), {"few", "-o", "f.csv", "--report", "few.html"}).status,
            0);
  ASSERT_EQ(RunBinary(Compare, dir.path(), {"many", "-o", "m.csv", "--report", "many.html"}).status,
            0);
  const std::string many = *dir.Read("many.html");
  EXPECT_EQ(many.find("<section class=\"file\" id=\"f1\">"), std::string::npos);
  for (size_t i = 0; i < 3; ++i) {
    const std::string kind = kinds[i].first;
    SCOPED_TRACE(kind);
    std::string id = "f";
    id += std::to_string(i + 1);
    const std::string drawn = OpenedSection(*chromium, dir, "few.html", id, "few/" + kind + ".frq");
    const std::string opened =
        OpenedSection(*chromium, dir, "many.html", id, "many/" + kind + ".frq");
    EXPECT_NE(drawn.find("<svg width=\"440\""), std::string::npos);
    EXPECT_TRUE(Alike(drawn, opened, 0.15));
  }
}
// ---------------------------------------------------------------------------
// The page's layout, measured in Chromium.

// What the page measures of itself once loaded: the width of the window and
// of the page, how many texts of the plots it measured and the smallest
// size one shows at, how many file cells it checked and how many of them
// spill over (the name past its cell, or the cell past the next), and,
// with the verdict table scrolled sideways in its box, how far it scrolled
// and where the file's cell then stands from the box's left edge.
constexpr const char* MeasureScript = R"(<script>
(function () {
  var smallest = Infinity, texts = 0;
  document.querySelectorAll('svg text').forEach(function (t) {
    var m = t.getScreenCTM();
    if (!m) return;
    var size = parseFloat(getComputedStyle(t).fontSize) * Math.sqrt(m.a * m.a + m.b * m.b);
    smallest = Math.min(smallest, size);
    ++texts;
  });
  var cells = 0, spills = 0;
  document.querySelectorAll('td.name').forEach(function (cell) {
    var box = cell.getBoundingClientRect();
    var name = cell.firstElementChild.getBoundingClientRect();
    var next = cell.nextElementSibling.getBoundingClientRect();
    ++cells;
    if (name.right > box.right + 0.5 || box.right > next.left + 0.5) ++spills;
  });
  var scroll = document.querySelector('.scroll');
  scroll.scrollLeft = 400;
  var file = scroll.querySelector('tbody td.name').getBoundingClientRect();
  parent.postMessage([window.innerWidth, document.documentElement.scrollWidth, texts,
    smallest.toFixed(2), cells, spills, scroll.scrollLeft,
    (file.left - scroll.getBoundingClientRect().left).toFixed(1)].join(' '), '*');
})();
</script>
)";

struct Measure {
  double window = 0, page = 0, texts = 0, smallest = 0, cells = 0, spills = 0, scrolled = 0,
         file_left = 0;
};

// The report `page` of `dir`, with MeasureScript, measured in a frame
// `width` pixels wide (a headless window is 500 pixels wide at least),
// which posts what it measured to the page around it.
std::optional<Measure> MeasurePage(const std::string& chromium, const ScratchDir& dir,
                                   const std::string& page, int width) {
  std::string html = *dir.Read(page);
  html.insert(html.rfind("</body>"), MeasureScript);
  dir.Write("measure.html", html);
  dir.Write("frame.html",
            "<!DOCTYPE html>\n<html><body style=\"margin:0\"><script>\n"
            "addEventListener('message', function (e) {\n"
            "  document.body.setAttribute('data-measure', e.data);\n});\n</script>\n"
            "<iframe src=\"measure.html\" style=\"border:0;width:" +
                std::to_string(width) + "px;height:844px\"></iframe></body></html>\n");
  const RunResult dump =
      RunChromium(chromium, dir.path(),
                  {"--window-size=" + std::to_string(std::max(width, 500)) + ",900", "--dump-dom",
                   "file://" + dir.Path("frame.html")});
  const size_t at = dump.output.find("data-measure=\"");
  if (dump.status != 0 || at == std::string::npos) return std::nullopt;
  Measure measure;
  std::istringstream(dump.output.substr(at + 14)) >> measure.window >> measure.page >>
      measure.texts >> measure.smallest >> measure.cells >> measure.spills >> measure.scrolled >>
      measure.file_left;
  return measure;
}

// On a phone 390 pixels wide every text of the plots shows at 9 pixels or
// more, nothing makes the page wider than the screen, a long name wraps
// inside its cell, and the verdict table scrolls sideways in its box with
// the file's column in view; on a desktop too the long names stay in their
// cells.
TEST(EndToEndCompare, ReportReadsOnAPhoneAndLongNamesStayInTheirCells) {
  const std::optional<std::string> chromium = Chromium();
  if (!chromium) {
    GTEST_SKIP() << "chromium not found on PATH (packaging/install-test-tools installs it)";
  }
  ScratchDir dir;
  const std::string long_name = "landscape-k10-restarts-30000-seed-123456789-variant-alpha-01.frq";
  ASSERT_EQ(long_name.size(), 64u);
  dir.Write("t.frq", Singletons);
  dir.Write(long_name, Singletons);
  dir.Write(std::string(196, 'x') + ".frq", OneOptimum);
  ASSERT_EQ(RunBinary(Compare, dir.path(), {"-o", "out.csv", "--report", "r.html"}).status, 0);

  const std::optional<Measure> phone = MeasurePage(*chromium, dir, "r.html", 390);
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->window, 390);
  EXPECT_LE(phone->page, 390);
  // Every text of the 3 files' 3 plots each and of the two overviews.
  const std::string page = *dir.Read("r.html");
  size_t texts = 0;
  for (size_t at = page.find("<text "); at != std::string::npos; at = page.find("<text ", at + 1)) {
    ++texts;
  }
  EXPECT_GT(texts, 150u);
  EXPECT_EQ(phone->texts, texts);
  EXPECT_GE(phone->smallest, 9) << "the smallest text of a plot";
  EXPECT_EQ(phone->cells, 6);  // in the verdict and the estimates table
  EXPECT_EQ(phone->spills, 0);
  EXPECT_GT(phone->scrolled, 0);
  EXPECT_GE(phone->file_left, 0);
  EXPECT_LE(phone->file_left, 1);  // the box's border

  const std::optional<Measure> desktop = MeasurePage(*chromium, dir, "r.html", 1100);
  ASSERT_TRUE(desktop);
  EXPECT_EQ(desktop->cells, 6);
  EXPECT_EQ(desktop->spills, 0);
  EXPECT_LE(desktop->page, 1100);
}

}  // namespace
}  // namespace frq::test
