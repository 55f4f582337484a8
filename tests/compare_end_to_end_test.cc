// End-to-end runs of the built frq-compare: each test builds its fixture in
// a fresh scratch directory, runs the program there and compares standard
// output, standard error, the output file and the exit status byte for byte.
// The values of the rows are checked against vegan and mpmath in the unit
// tests of compare/; here they are the program's bytes as it writes them.

#include <gtest/gtest.h>
#include <unistd.h>
#ifdef FRQ_HAVE_PNG
#include <png.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    "ace1,jack_bo,jack_order,more_restarts_c99,more_restarts_g90,notes\n";

// n = 5, one optimum found 5 times: every estimate is 1, coverage 1, no
// spread (the interval of k = 1, n = 5 ends at e^(1.92073/4) < 2), p = 1
// (k = 1 allows one pattern), ACE's standard error 0 (vegan), jackknife
// order 1, no restart needed, no note.
constexpr const char* OneOptimum = "5\r\n5 1\r\n";
std::string OneOptimumRow(const std::string& file) {
  return file + ",5,1,0,0,1,1,1,1,1,1,0,1,1,1,1,0,1,1,1,0,0,1,0,1,1,1,0,0,\n";
}

// n = 10, f1 = 4, f2 = 3 (the values of CsvRow's unit test; 23 and 7 more
// restarts from mpmath, see estimators/sampling_curve_test.cc).
constexpr const char* Singletons = "10\n1 4\n2 3\n";
std::string SingletonsRow(const std::string& file) {
  return file +
         ",10,7,4,3,0.6571428571428571,12,7,39,12,9.4,3.1749015732775088,7.3342495619362325,"
         "24.232632906483442,11.666666666666666,10.6,1.8,11.666666666666666,12,1,0,0,9.4,"
         "1.502044235238687,11.666666666666666,10.6,1,23,7,\n";
}

constexpr const char* Unreadable = "ten\r\n";
const std::string FirstLineMessage =
    "The first line of an input file should contain the number of restarts.";

const std::string UsageTail =
    "Usage: frq-compare [-o FILE] [--curves FILE] [--curves-end M] [--report FILE]\n"
    "                   [--help] [--version] [PATH...]\n"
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
  // has the same five); the notes are the last field.
  const std::map<std::string, std::pair<const char*, std::string>> files = {
      {"after.frq",
       {"3\r\n1 3\r\n2 1\r\n",
        "data_after_n schnabel_overflow no_finite_mle interval_unbounded ace_undefined "
        "coverage_cannot_grow"}},
      {"exceed.frq", {"10\r\n3 2\r\n5 1\r\n", "counts_exceed_n equal_basins_untested"}},
      {"repeated.frq",
       {"4\r\n1 1\r\n1 2\r\n2 1\r\n",
        "multiplicity_repeated schnabel_overflow no_finite_mle interval_unbounded "
        "equal_basins_untested"}},
      {"short.frq",
       {"10\r\n2 3\r\n2 0\r\n4 1\r\n",
        "counts_short_of_n multiplicity_repeated equal_basins_untested"}},
      {"zero.frq",
       {"5\r\n0 5\r\n5 1\r\n",
        "multiplicity_zero schnabel_overflow no_finite_mle no_likelihood_interval "
        "equal_basins_untested"}},
      {"consistent.frq", {Singletons, ""}},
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
  ASSERT_EQ(large.size(), 30u);
  EXPECT_EQ(large[0], "large.frq");
  EXPECT_EQ(large[1], "1000000000");
  EXPECT_EQ(large[2], "600000000");
  EXPECT_EQ(large[6], "NA");  // schnabel
  EXPECT_EQ(large[9], "NA");  // plugin
  EXPECT_EQ(large[29], "n_above_30000");
  for (size_t column = 1; column < 29; ++column) {
    if (column == 6 || column == 9) continue;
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
                             "notes",
                             "counts_exceed_n",
                             "jack2_below_k",
                             "--curves FILE",
                             "--curves-end M",
                             "--report FILE",
                             "k_m_low, k_m_high"}) {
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

const std::string CurvesHeader = "file,m,method,k_m,k_m_low,k_m_high,coverage_m\n";

// The curve of OneOptimum: one optimum, seen by the first restart and by
// every one after it; complete, so without spread.
std::string OneOptimumCurve(const std::string& file, int end) {
  std::string rows;
  for (int m = 1; m <= std::max(end, 5); ++m) {
    const char* method = m < 5 ? "interpolated" : m == 5 ? "observed" : "extrapolated";
    rows += file + "," + std::to_string(m) + "," + method + ",1,1,1,1\n";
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
  // t.frq: n = 10 to 20, every m. At n, 7 -+ 1.96 sqrt(1.787234042553191489)
  // and at 20 the value 8.886260042556861, both from mpmath (see
  // estimators/sampling_curve_test.cc).
  const std::vector<std::string> lines = Lines(curves);
  ASSERT_EQ(lines.size(), 1u + 10u + 20u);
  EXPECT_EQ(lines[11].rfind("t.frq,1,interpolated,1,", 0), 0u);
  EXPECT_EQ(lines[20],
            "t.frq,10,observed,7,4.379725530049888,9.620274469950113,"
            "0.6571428571428571");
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

// Debian's chromium, where the machine has it.
std::optional<std::string> Chromium() {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::filesystem::path candidate = std::filesystem::path(directory) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return std::nullopt;
}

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

  // The machine's network is closed, and the page needs none: every
  // fetch, update and sync the browser would start on its own is off.
  ScratchDir profile;
  const RunResult browser =
      RunBinary(*chromium, dir.path(),
                {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile.path(), "--window-size=1100,1500",
                 "--screenshot=" + dir.Path("r.png"), "file://" + dir.Path("r.html")});
  ASSERT_EQ(browser.status, 0) << browser.errors;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, dir.Path("r.png").c_str()), 0) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
  EXPECT_EQ(image.width, 1100u);
  EXPECT_EQ(image.height, 1500u);
  // Text and tables darken part of the page; the plots' curve (#133e7c)
  // and band (#bcd0ea) show that the SVG was drawn.
  size_t ink = 0, curve = 0, band = 0;
  const auto near = [](const unsigned char* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
  };
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const unsigned char* p = &pixels[i];
    if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++ink;
    if (near(p, 0x13, 0x3e, 0x7c)) ++curve;
    if (near(p, 0xbc, 0xd0, 0xea)) ++band;
  }
  const size_t total = pixels.size() / 3;
  EXPECT_GT(ink, total / 100) << ink << " of " << total << " pixels are not near white";
  EXPECT_GT(curve, 300u);
  EXPECT_GT(band, 1000u);
#endif
}

}  // namespace
}  // namespace frq::test
