// End-to-end runs of both built programs as a careless or unlucky user
// meets them: an output named as an input, a device, a FIFO or a link as
// the output, another run's table, signals and limits, a full pipe, a
// non-blocking output, hostile names, sparse files and too little memory.
// Whatever happens, no file the user has is lost or half written and the
// run ends with a clear line and status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/fields.h"
#include "testing/run_binary.h"

namespace frq::test {
namespace {

const std::string Compare = FRQ_COMPARE_BINARY;
const std::string Estimate = FRQ_ESTIMATE_BINARY;
const std::string Count = FRQ_COUNT_BINARY;

// n = 5, one optimum found 5 times; and n = 10, f1 = 4, f2 = 3.
constexpr const char* OneOptimum = "5\r\n5 1\r\n";
constexpr const char* Singletons = "10\r\n1 4\r\n2 3\r\n";

// "PREFIXNUMBER.frq".
std::string Numbered(const std::string& prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  name += ".frq";
  return name;
}

void ExpectStatus(const RunResult& run, int status) {
  EXPECT_FALSE(run.timed_out) << "the run did not end in time and was killed";
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, status) << run.output << run.errors;
}

// ---------------------------------------------------------------------------
// frq-compare -o never destroys data.

TEST(GuardedOutput, CompareNeverWritesOverAFrequencyFile) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {"onto its input",
       {"-o", "data.frq", "data.frq"},
       "data.frq: not replaced: it is a frequency file"},
      {"onto another .frq",
       {"-o", "other.FRQ", "data.frq"},
       "other.FRQ: not replaced: it is a frequency file"},
      {"onto a link to one",
       {"-o", "link", "data.frq"},
       "link: not replaced: it is a frequency file"},
      {"onto another name of a listed one",
       {"-o", "hard.txt"},
       "hard.txt: not replaced: it is the frequency file data.frq"},
      {"onto a given file of any name",
       {"-o", "counts.txt", "counts.txt"},
       "counts.txt: not replaced: it is a frequency file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("data.frq", Singletons);
    dir.Write("other.FRQ", OneOptimum);
    dir.Write("counts.txt", OneOptimum);
    ASSERT_EQ(::symlink("other.FRQ", dir.Path("link").c_str()), 0);
    ASSERT_EQ(::link(dir.Path("data.frq").c_str(), dir.Path("hard.txt").c_str()), 0);
    const std::vector<std::string> names = SortedNames(dir.path());
    const RunResult run = RunBinary(Compare, dir.path(), c.arguments);
    ExpectStatus(run, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "frq-compare: " + std::string(c.error) + "\n");
    EXPECT_EQ(dir.Read("data.frq"), Singletons);
    EXPECT_EQ(dir.Read("other.FRQ"), OneOptimum);
    EXPECT_EQ(dir.Read("counts.txt"), OneOptimum);
    EXPECT_EQ(SortedNames(dir.path()), names);
  }
}

TEST(GuardedOutput, CompareWritesIntoDevicesAndFifosAndFollowsLinks) {
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  const std::string expected = RunBinary(Compare, dir.path(), {}).output;
  ASSERT_NE(expected, "");

  // A symbolic link: the file it leads to is replaced, the link stays.
  dir.Write("results/out.csv", "old\n");
  ASSERT_EQ(::symlink("results/out.csv", dir.Path("out.csv").c_str()), 0);
  ExpectStatus(RunBinary(Compare, dir.path(), {"-o", "out.csv", "one.frq"}), 0);
  struct stat status;
  ASSERT_EQ(::lstat(dir.Path("out.csv").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(dir.Read("results/out.csv"), expected);
  EXPECT_EQ(SortedNames(dir.Path("results")), std::vector<std::string>{"out.csv"});

  // A FIFO with a reader gets the CSV and stays a FIFO.
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  std::string read_back;
  std::thread reader([&] {
    const int fd = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      read_back.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
  });
  // The reader opens first (its open waits for a writer); the run then finds it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ExpectStatus(RunBinary(Compare, dir.path(), {"-o", "fifo", "one.frq"}), 0);
  reader.join();
  EXPECT_EQ(read_back, expected);
  ASSERT_EQ(::lstat(dir.Path("fifo").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));

  // A FIFO nobody reads is refused at once.
  ASSERT_EQ(::mkfifo(dir.Path("lonely").c_str(), 0600), 0);
  const RunResult lonely = RunBinary(Compare, dir.path(), {"-o", "lonely", "one.frq"});
  ExpectStatus(lonely, 1);
  EXPECT_EQ(lonely.errors, "frq-compare: lonely: a FIFO that no program reads\n");

  // A device node (the null device, made here) is written into, not replaced.
  if (::mknod(dir.Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node here (not root): the device case is not run";
  }
  ExpectStatus(RunBinary(Compare, dir.path(), {"-o", "null", "one.frq"}), 0);
  ASSERT_EQ(::lstat(dir.Path("null").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// frq-estimate holds its table while it waits at a pause; frq-compare -o on
// that table is refused and the table keeps frq-estimate's rows.
TEST(GuardedOutput, CompareRefusesTheTableOfARunningEstimate) {
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  dir.Write("zz-bad.frq", "ten\r\n");
  Child estimate(Estimate, dir.path(), {"table.txt"});
  ASSERT_TRUE(estimate.WaitForOutput("Press Enter"));
  const std::string held = *dir.Read("table.txt");
  const RunResult compare = RunBinary(Compare, dir.path(), {"-o", "table.txt", "one.frq"});
  ExpectStatus(compare, 1);
  EXPECT_EQ(compare.errors,
            "frq-compare: table.txt: cannot lock: Resource temporarily unavailable\n");
  EXPECT_EQ(dir.Read("table.txt"), held);
  estimate.CloseInput();
  ExpectStatus(estimate.Finish(), 0);
}

TEST(GuardedOutput, CompareLeavesTheOutputWhenItCouldNotReadWhatItWasGiven) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    RunOptions options;
  };
  RunOptions four_descriptors;
  four_descriptors.descriptor_limit = 4;
  const Case cases[] = {
      {"a missing directory", {"-o", "out.csv", "./no-such-dir/"}, {}},
      {"a missing file beside a good one", {"-o", "out.csv", "one.frq", "gone.frq"}, {}},
      {"four descriptors", {"-o", "out.csv"}, four_descriptors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("one.frq", OneOptimum);
    dir.Write("out.csv", "old\n");
    const RunResult run =
        RunBinary(Compare, dir.path(), c.arguments, "", Input::Pipe, Output::Pipe, c.options);
    ExpectStatus(run, 1);
    EXPECT_NE(run.errors, "");
    EXPECT_EQ(dir.Read("out.csv"), "old\n");
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"one.frq", "out.csv"}));
  }
}

// 30 files of 30000 singletons, the slowest kind, so that the run lasts a
// while; `signal` comes shortly after the start. Wherever it lands, out.csv
// is the old file or the whole new one, and no other name is left.
TEST(GuardedOutput, SignalsAndLimitsLeaveNoFileBehind) {
  for (const int signal : {SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    for (int i = 0; i < 30; ++i) {
      dir.Write(Numbered("data/f", 1000 + i), "30000\n1 30000\n");
    }
    dir.Write("out.csv", "old\n");
    Child child(Compare, dir.path(), {"-o", "out.csv", "data"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    child.Signal(signal);
    const RunResult run = child.Finish();
    EXPECT_FALSE(run.timed_out);
    const std::string out = *dir.Read("out.csv");
    if (run.signal == signal) {
      EXPECT_EQ(out, "old\n");
    } else {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(Lines(out).size(), 31u);
    }
    EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"data", "out.csv"}));
  }
  // A file size limit fails the write like a full disk.
  ScratchDir dir;
  dir.Write("one.frq", Singletons);
  dir.Write("out.csv", "old\n");
  RunOptions limited;
  limited.file_size_limit = 100;
  const RunResult run =
      RunBinary(Compare, dir.path(), {"-o", "out.csv"}, "", Input::Pipe, Output::Pipe, limited);
  ExpectStatus(run, 1);
  EXPECT_EQ(run.errors, "frq-compare: out.csv: File too large\n");
  EXPECT_EQ(dir.Read("out.csv"), "old\n");
  EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"one.frq", "out.csv"}));
}

// Standard output redirected to a file under a file size limit: whole rows
// only, then the failure line.
TEST(GuardedOutput, CompareWritesWholeRowsToStandardOutput) {
  ScratchDir dir;
  for (int i = 0; i < 20; ++i) dir.Write(Numbered("f", 10 + i), Singletons);
  RunOptions limited;
  limited.file_size_limit = 1000;
  const RunResult run = RunBinary("/bin/sh", dir.path(), {"-c", "\"$0\" > out.csv", Compare}, "",
                                  Input::Pipe, Output::Pipe, limited);
  ExpectStatus(run, 1);
  EXPECT_EQ(run.errors, "frq-compare: standard output: File too large\n");
  const std::string out = *dir.Read("out.csv");
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out.ends_with("\n"));
  const std::vector<std::string> lines = Lines(out);
  const size_t columns = CsvFields(lines[0]).size();
  for (const std::string& line : lines) EXPECT_EQ(CsvFields(line).size(), columns) << line;
}

// The output named by a link of the descriptor table (/dev/stdout and its
// kin) is written into, not renamed over: into a pipe, and onto the end of
// a file that standard output appends to, whose earlier content stays. The
// same through frq-count's -o. A shell runs each program as a user would.
TEST(GuardedOutput, StandardOutputByItsLinkIsWrittenInto) {
  ScratchDir dir;
  dir.Write("one.frq", OneOptimum);
  dir.Write("log.txt", "a\nb\na\n");
  struct Case {
    std::string program;
    std::string input;
  };
  const Case cases[] = {{Compare, "one.frq"}, {Count, "log.txt"}};
  for (const Case& c : cases) {
    const RunResult plain = RunBinary(c.program, dir.path(), {c.input});
    ExpectStatus(plain, 0);
    ASSERT_NE(plain.output, "");
    for (const char* link : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
      SCOPED_TRACE(c.program + " -o " + link);
      const RunResult piped = RunBinary(
          "/bin/sh", dir.path(), {"-c", "\"$0\" -o \"$1\" \"$2\" | cat", c.program, link, c.input});
      ExpectStatus(piped, 0);
      EXPECT_EQ(piped.output, plain.output);
      EXPECT_EQ(piped.errors, "");
      dir.Write("acc", "kept\n");
      const RunResult appended =
          RunBinary("/bin/sh", dir.path(),
                    {"-c", "\"$0\" -o \"$1\" \"$2\" >> acc; status=$?; cat acc; exit $status",
                     c.program, link, c.input});
      ExpectStatus(appended, 0);
      EXPECT_EQ(appended.output, "kept\n" + plain.output);
      EXPECT_EQ(SortedNames(dir.path()), (std::vector<std::string>{"acc", "log.txt", "one.frq"}));
    }
  }
  // A file read is no output, by whichever name.
  const RunResult onto_input =
      RunBinary("/bin/sh", dir.path(), {"-c", "\"$0\" -o /dev/stdout one.frq >> one.frq", Compare});
  ExpectStatus(onto_input, 1);
  EXPECT_EQ(onto_input.errors, "frq-compare: /dev/stdout: not replaced: it is a frequency file\n");
  EXPECT_EQ(dir.Read("one.frq"), OneOptimum);
}

// ---------------------------------------------------------------------------
// frq-estimate's table guard fails closed.

TEST(GuardedOutput, EstimateRefusesTheTableWhenItCannotTellAndTouchesNothing) {
  const std::string refused = "Error: cannot use t.txt as the table: ";
  // Few descriptors: the listing the guard needs may not open.
  for (const long limit : {4L, 5L, 6L}) {
    SCOPED_TRACE("descriptors: " + std::to_string(limit));
    ScratchDir dir;
    dir.Write("data.frq", Singletons);
    ASSERT_EQ(::link(dir.Path("data.frq").c_str(), dir.Path("t.txt").c_str()), 0);
    RunOptions options;
    options.descriptor_limit = limit;
    const RunResult run =
        RunBinary(Estimate, dir.path(), {"t.txt"}, "", Input::Pipe, Output::Pipe, options);
    ExpectStatus(run, 1);
    EXPECT_EQ(run.output.rfind(refused, 0), 0u) << run.output;
    EXPECT_EQ(dir.Read("data.frq"), Singletons);
  }
  // A directory the user may write in but not list. The run starts as an
  // ordinary user, since permissions do not bind root; so that it can reach
  // the program wherever the build lies, the program is copied beside it.
  if (::geteuid() == 0) {
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.Path("bin").c_str(), 0755), 0);
    std::filesystem::copy_file(Estimate, dir.Path("bin/frq-estimate"));
    dir.Write("work/data.frq", Singletons);
    ASSERT_EQ(::link(dir.Path("work/data.frq").c_str(), dir.Path("work/t.txt").c_str()), 0);
    ASSERT_EQ(::chmod(dir.Path("work/data.frq").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.Path("work").c_str(), 0333), 0);
    RunOptions other_user;
    other_user.unprivileged = true;
    const RunResult run = RunBinary(dir.Path("bin/frq-estimate"), dir.Path("work"), {"t.txt"}, "",
                                    Input::Pipe, Output::Pipe, other_user);
    ::chmod(dir.Path("work").c_str(), 0755);
    ExpectStatus(run, 1);
    EXPECT_EQ(run.output, refused +
                              "cannot tell whether it is a frequency file (Permission denied), so "
                              "it is left as it is\r\n");
    EXPECT_EQ(dir.Read("work/data.frq"), Singletons);
  }
  // A working directory whose path is longer than PATH_MAX, the table a
  // link to a frequency file in another directory (which the listing does
  // not see): the links are followed without an absolute path. The shell
  // builds it step by step (no call takes the whole path), runs the tool
  // there, shows the frequency file afterwards on standard error and
  // removes the tree.
  ScratchDir dir;
  const RunResult run = RunBinary(
      "/bin/bash", dir.path(),
      {"-c",
       "top=$PWD; for i in $(seq 24); do mkdir \"$1\" && cd \"$1\" || exit 99; done; "
       "mkdir runs && printf '10\\r\\n1 4\\r\\n2 3\\r\\n' > runs/data.frq && "
       "ln -s runs/data.frq t.txt || exit 98; "
       "\"$0\" t.txt; status=$?; cat runs/data.frq >&2; cd \"$top\" && rm -rf \"$1\"; exit $status",
       Estimate, std::string(200, 'd')});
  ExpectStatus(run, 1);
  EXPECT_EQ(run.output, refused + "it is a frequency file and is left as it is\r\n");
  EXPECT_EQ(run.errors, Singletons);
}

// ---------------------------------------------------------------------------
// Waiting writes, non-blocking output, pauses without an end.

// The table is a FIFO whose reader never reads: the run blocks on a write,
// and an interrupt still ends it.
TEST(WaitingOutput, InterruptEndsARunBlockedOnItsTable) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    const std::string long_name(200, 'x');
    for (int i = 0; i < 600; ++i) dir.Write(Numbered(long_name, 1000 + i), OneOptimum);
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    const int reader = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Child child(Estimate, dir.path(), {"fifo"}, Input::DevNull);
    // Long enough to fill the pipe and block.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.Signal(signal);
    const RunResult run = child.Finish();
    ::close(reader);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.signal, signal);
  }
}

// Standard output left non-blocking, its reader starting late: every byte
// as in a normal run.
TEST(WaitingOutput, NonBlockingStandardOutputIsWaitedOn) {
  ScratchDir dir;
  for (int i = 0; i < 600; ++i) dir.Write(Numbered("f", 1000 + i), Singletons);
  for (const std::string& program : {Estimate, Compare}) {
    SCOPED_TRACE(program);
    const std::vector<std::string> arguments =
        program == Estimate ? std::vector<std::string>{"/dev/null"} : std::vector<std::string>{};
    const RunResult plain = RunBinary(program, dir.path(), arguments);
    ExpectStatus(plain, 0);
    ASSERT_GT(plain.output.size(), 65536u);  // more than a pipe holds
    RunOptions options;
    options.nonblocking_output = true;
    Child child(program, dir.path(), arguments, Input::DevNull, Output::Pipe, options);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const RunResult late = child.Finish();
    ExpectStatus(late, 0);
    EXPECT_EQ(late.output, plain.output);
  }
}

TEST(WaitingOutput, PausesEndOnAnInputWithoutLineEnds) {
  ScratchDir dir;
  dir.Write("bad.frq", "ten\r\n");
  const RunResult run = RunBinary(Estimate, dir.path(), {}, "", Input::DevZero);
  ExpectStatus(run, 0);
  EXPECT_TRUE(run.output.ends_with("Press Enter.\r\n"));
}

// ---------------------------------------------------------------------------
// Names.

TEST(HostileNames, EscapedWhereTheyCouldHarmAndKeptWhereScriptsReadThem) {
  ScratchDir dir;
  // The 8-bit CSI (U+009B), ESC, valid UTF-8 and a semicolon.
  const std::string name =
      "a\xc2\x9b"
      "2J\x1b]0;x\x07;caf\xc3\xa9\xe6\xbc\xa2.frq";
  const std::string shown = "a\\xC2\\x9B2J\\e]0;x\\x07;caf\xc3\xa9\xe6\xbc\xa2.frq";
  const std::string in_table = "a\\xC2\\x9B2J\\e]0\\x3Bx\\x07\\x3Bcaf\xc3\xa9\xe6\xbc\xa2.frq";
  dir.Write(name, OneOptimum);

  const RunResult estimate = RunBinary(Estimate, dir.path(), {"t.txt"});
  ExpectStatus(estimate, 0);
  EXPECT_NE(estimate.output.find("Reading file:" + shown + "\r\n"), std::string::npos)
      << estimate.output;
  const std::vector<std::string> rows = Lines(*dir.Read("t.txt"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], in_table + "  ;  5 ; 1  ;  1  ;  1  ;  1\r");
  EXPECT_EQ(TableFields(rows[1]).size(), 6u);

  // frq-compare: as they are into a pipe (CSV quoting keeps them whole),
  // escaped on a terminal.
  const RunResult piped = RunBinary(Compare, dir.path(), {});
  ExpectStatus(piped, 0);
  EXPECT_EQ(CsvFields(Lines(piped.output).at(1)).at(0), name);
  const RunResult terminal = RunBinary(Compare, dir.path(), {}, "", Input::Pipe, Output::Terminal);
  ExpectStatus(terminal, 0);
  EXPECT_EQ(CsvFields(Lines(terminal.output).at(1)).at(0), shown);
  EXPECT_EQ(terminal.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(terminal.output.find("\xc2\x9b"), std::string::npos);
}

// Characters that are invisible or turn the text around them: a name
// that shows as "evilqrf.html.frq" on a terminal that obeys U+202E
// RIGHT-TO-LEFT OVERRIDE, a zero-width space, a left-to-right isolate.
// Escaped wherever control bytes are: frq-estimate's console and table,
// frq-compare's CSV on a terminal, its messages and its report; kept as
// they are in the CSV written to a file or a pipe.
TEST(HostileNames, InvisibleAndDirectionChangingCharactersAreEscaped) {
  ScratchDir dir;
  const std::string evil = "evil\xe2\x80\xaeqrf.lmth.frq";
  const std::string evil_shown = "evil\\u202Eqrf.lmth.frq";
  const std::string zero_width = "zero\xe2\x80\x8bwidth.frq";
  const std::string zero_width_shown = "zero\\u200Bwidth.frq";
  dir.Write(evil, OneOptimum);
  dir.Write(zero_width, Singletons);
  dir.Write("bad\xe2\x81\xa6.frq", "ten\r\n");
  const std::string refused =
      "frq-compare: bad\\u2066.frq: The first line of an input file should contain the number of "
      "restarts.\n";
  const auto hostile_bytes_in = [](const std::string& text) {
    for (const char* bytes : {"\xe2\x80\xae", "\xe2\x80\x8b", "\xe2\x81\xa6"}) {
      if (text.find(bytes) != std::string::npos) return true;
    }
    return false;
  };

  const RunResult estimate = RunBinary(Estimate, dir.path(), {"t.txt"}, "", Input::DevNull);
  ExpectStatus(estimate, 0);
  EXPECT_NE(estimate.output.find("Reading file:" + evil_shown + "\r\n"), std::string::npos);
  EXPECT_NE(estimate.output.find("Reading file:" + zero_width_shown + "\r\n"), std::string::npos);
  EXPECT_NE(estimate.output.find("Reading file:bad\\u2066.frq\r\n"), std::string::npos);
  EXPECT_FALSE(hostile_bytes_in(estimate.output)) << estimate.output;
  const std::string table = *dir.Read("t.txt");
  EXPECT_NE(table.find(evil_shown + "  ;  5 ; 1  ;"), std::string::npos) << table;
  EXPECT_FALSE(hostile_bytes_in(table)) << table;
  ASSERT_EQ(::unlink(dir.Path("t.txt").c_str()), 0);

  // Into a pipe, as they are; on a terminal, escaped; standard error
  // escaped either way.
  const RunResult piped = RunBinary(Compare, dir.path(), {});
  ExpectStatus(piped, 1);
  ASSERT_EQ(Lines(piped.output).size(), 3u);
  EXPECT_EQ(CsvFields(Lines(piped.output)[1])[0], evil);
  EXPECT_EQ(CsvFields(Lines(piped.output)[2])[0], zero_width);
  EXPECT_EQ(piped.errors, refused);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"-o", "/dev/stdout"},
        std::vector<std::string>{"-o", "-"}}) {
    SCOPED_TRACE(arguments.empty() ? "standard output" : arguments[1]);
    const RunResult terminal =
        RunBinary(Compare, dir.path(), arguments, "", Input::Pipe, Output::Terminal);
    ExpectStatus(terminal, 1);
    ASSERT_EQ(Lines(terminal.output).size(), 3u) << terminal.output;
    EXPECT_EQ(CsvFields(Lines(terminal.output)[1])[0], evil_shown);
    EXPECT_EQ(CsvFields(Lines(terminal.output)[2])[0], zero_width_shown);
    EXPECT_FALSE(hostile_bytes_in(terminal.output)) << terminal.output;
    EXPECT_EQ(terminal.errors, refused);
  }

  // The report escapes them; the CSV file beside it keeps them.
  const RunResult report = RunBinary(Compare, dir.path(), {"-o", "out.csv", "--report", "r.html"});
  ExpectStatus(report, 1);
  const std::string page = *dir.Read("r.html");
  EXPECT_NE(page.find(evil_shown), std::string::npos);
  EXPECT_NE(page.find(zero_width_shown), std::string::npos);
  EXPECT_FALSE(hostile_bytes_in(page));
  EXPECT_EQ(CsvFields(Lines(*dir.Read("out.csv"))[1])[0], evil);
}

// ---------------------------------------------------------------------------
// Sparse files and small memories.

TEST(HostileFiles, SparseFileCostsItsDataNotItsSize) {
  ScratchDir dir;
  dir.Write("huge.frq", "");
  ASSERT_EQ(::truncate(dir.Path("huge.frq").c_str(), off_t{1} << 40), 0);
  const RunResult estimate = RunBinary(Estimate, dir.path(), {}, "", Input::DevNull);
  ExpectStatus(estimate, 0);
  EXPECT_NE(estimate.output.find("The number of restarts should be at least 1."),
            std::string::npos);
  const RunResult compare = RunBinary(Compare, dir.path(), {});
  ExpectStatus(compare, 1);
  EXPECT_EQ(compare.errors,
            "frq-compare: huge.frq: The number of restarts should be at least 1.\n");
}

// Under a small address space the programs end with a line and status 1
// (or cannot be started at all), never with an abort.
TEST(HostileFiles, SmallMemoryNeverAborts) {
  ScratchDir dir;
  dir.Write("big.frq", "30000\r\n1 30000\r\n");
  dir.Write("one.frq", OneOptimum);
  dir.Write("out.csv", "old\n");
  if (FRQ_SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than any limit here";
  // From 3 to 16 MiB in steps of 128 KiB: where the limit bites moves with
  // the build, and the window in which an allocation fails is narrow.
  for (long kib = 3 << 10; kib <= 16 << 10; kib += 128) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    RunOptions options;
    options.address_space_limit = kib << 10;
    for (const bool compare : {false, true}) {
      // Below the space the program needs to be loaded at all, the kernel
      // ends it in execve (SIGSEGV after ENOMEM) before any of its code
      // runs: a limit at which --version cannot run is not the program's to
      // meet.
      const std::string& program = compare ? Compare : Estimate;
      if (RunBinary(program, dir.path(), {"--version"}, "", Input::Pipe, Output::Pipe, options)
              .signal != 0) {
        continue;
      }
      const RunResult run = compare ? RunBinary(Compare, dir.path(), {"-o", "out.csv"}, "",
                                                Input::Pipe, Output::Pipe, options)
                                    : RunBinary(Estimate, dir.path(), {"t.txt"}, "", Input::Pipe,
                                                Output::Pipe, options);
      EXPECT_FALSE(run.timed_out);
      EXPECT_NE(run.signal, SIGABRT) << run.output << run.errors;
      EXPECT_NE(run.signal, SIGSEGV) << run.output << run.errors;
      if (run.signal == 0 && run.status == 1) {
        EXPECT_NE(run.output + run.errors, "") << "a failure without a line";
      }
      if (compare) {
        const std::string out = *dir.Read("out.csv");
        EXPECT_TRUE(out == "old\n" || Lines(out).size() == 3u) << out;
        for (const std::string& left : SortedNames(dir.path())) {
          EXPECT_TRUE(left == "big.frq" || left == "one.frq" || left == "out.csv" ||
                      left == "t.txt")
              << left;
        }
      }
    }
  }
}

}  // namespace
}  // namespace frq::test
