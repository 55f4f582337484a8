// Times the tool and its estimators beside the straightforward evaluation
// of the same thing, in the same run, and prints both times, their ratio and
// the target each case is held to.
//
//   frq_benchmark PATH-TO-frq-estimate [PATH-TO-AN-EARLIER-frq-estimate]
//
// The first part times the estimators in this process. The second runs the
// tool as a process on one file at a time (start-up included: one process
// per file, as a user runs it on a folder of one file) and on a folder of
// 200 mixed files, beside the straightforward evaluation of the same files
// in this process (reading included, start-up not); it reports the tool's
// peak resident memory on each and checks every table row the tool wrote
// against the straightforward estimates. An earlier build of the tool, when
// given, is timed on the same folders (the folder of 200 files is held to
// 10 times faster than it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "estimators/bootstrap.h"
#include "estimators/ext_math.h"
#include "estimators/plugin.h"
#include "estimators/schnabel.h"
#include "input/frequency_file.h"
#include "testing/fields.h"
#include "testing/landscapes.h"
#include "testing/reference_estimators.h"
#include "testing/report_order.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Best of repeated runs: at least `runs`, and until `budget` seconds have
// passed (a run longer than that runs `runs` times only).
double BestSeconds(const std::function<void()>& work, int runs = 5, double budget = 0.5) {
  double best = 1e300;
  const auto start = Clock::now();
  for (int i = 0; i < runs || Since(start) < budget; ++i) {
    const auto begin = Clock::now();
    work();
    best = std::min(best, Since(begin));
  }
  return best;
}

double OnceSeconds(const std::function<void()>& work) {
  const auto begin = Clock::now();
  work();
  return Since(begin);
}

volatile int64_t sink;

// A target: at most `most_ms` for the fast side, and at most `most_ratio`
// for fast / straightforward (0: not held to one).
struct Target {
  double most_ms = 0;
  double most_ratio = 0;
};

bool all_targets_met = true;

std::string Verdict(double fast, double straight, Target target) {
  if (target.most_ms == 0 && target.most_ratio == 0) return "";
  std::string text;
  bool met = true;
  if (target.most_ms > 0) {
    char part[48];
    std::snprintf(part, sizeof part, "<= %g ms", target.most_ms);
    text += part;
    met = met && fast * 1e3 <= target.most_ms;
  }
  if (target.most_ratio > 0) {
    char part[48];
    std::snprintf(part, sizeof part, "%sratio <= %g", text.empty() ? "" : ", ", target.most_ratio);
    text += part;
    met = met && fast / straight <= target.most_ratio;
  }
  all_targets_met = all_targets_met && met;
  return (met ? "met: " : "MISSED: ") + text;
}

void Row(const std::string& name, double fast, double straight, Target target = {},
         const std::string& extra = "") {
  std::printf("%-46s %10.3f ms %11.1f ms %9.4f  %-34s %s\n", name.c_str(), fast * 1e3,
              straight * 1e3, fast / straight, Verdict(fast, straight, target).c_str(),
              extra.c_str());
}

void Heading(const char* title) {
  std::printf("\n%s\n%-46s %13s %14s %9s  %s\n", title, "case", "fast", "straightforward", "ratio",
              "target");
}

// ---------------------------------------------------------------------------
// Estimators in this process.

void TimeEstimators() {
  Heading("Estimators in this process (fast: best of several runs; straightforward: one run)");
  const int32_t census_cases[][2] = {{20000, 30000}, {5000, 30000},  {500, 30000},  {19000, 30000},
                                     {29989, 30000}, {29999, 30000}, {30000, 30000}};
  for (const auto& [K, N] : census_cases) {
    const auto run = [K = K, N = N](auto estimate) {
      return [=] {
        EstimateFlags flags;
        sink = estimate(K, N, flags);
      };
    };
    Row("SchnabelEstimate(" + std::to_string(K) + ", " + std::to_string(N) + ")",
        BestSeconds(run(SchnabelEstimate)), OnceSeconds(run(reference::SchnabelEstimate)));
  }
  for (const int32_t a : {301, 3001, 30001}) {
    Row("FirstRepeatEstimate(" + std::to_string(a) + ")", BestSeconds([a] {
          EstimateFlags flags;
          sink = FirstRepeatEstimate(a, flags);
        }),
        OnceSeconds([a] {
          EstimateFlags flags;
          sink = reference::FirstRepeatEstimate(a, flags);
        }));
  }
  struct Shape {
    int32_t optima;
    double skew;
    uint64_t seed;
  };
  for (const Shape& shape : {Shape{34300, 0.0, 1}, Shape{500, 0.3, 3}}) {
    auto table = std::make_unique<FrequencyTable>();
    SimulateRestarts(30000, shape.optima, shape.skew, shape.seed, *table);
    EstimateFlags flags;
    const Estimate M = SchnabelEstimate(table->k, table->n, flags);
    const std::string label = "(n=30000, k=" + std::to_string(table->k) + ")";
    const auto bootstrap = [&](auto estimate) {
      return [&, estimate] {
        EstimateFlags marks;
        RandomState state;
        sink = Round(estimate(*table, M, BootstrapReplicates, marks, state));
      };
    };
    Row("BootstrapEstimate" + label, BestSeconds(bootstrap(BootstrapEstimate)),
        OnceSeconds(bootstrap(reference::BootstrapEstimate)));
    const auto plugin = [&](auto estimate) {
      return [&, estimate] {
        EstimateFlags marks;
        sink = estimate(*table, marks);
      };
    };
    Row("PluginEstimate" + label, BestSeconds(plugin(PluginEstimate)),
        OnceSeconds(plugin(reference::PluginEstimate)));
  }
}

// ---------------------------------------------------------------------------
// The tool as a process.

// Runs the tool in `directory` with standard input and output on
// /dev/null, and returns its wall time.
double RunTool(const std::string& binary, const fs::path& directory) {
  std::fflush(stdout);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  char* const arguments[] = {const_cast<char*>(binary.c_str()), nullptr};
  const auto begin = Clock::now();
  pid_t child = 0;
  const int error = posix_spawn(&child, binary.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (error == 0) waitpid(child, &status, 0);
  const double seconds = Since(begin);
  if (error != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed in %s\n", binary.c_str(), directory.c_str());
    std::exit(1);
  }
  return seconds;
}

// Best time over repeated runs.
double BestToolSeconds(const std::string& binary, const fs::path& directory) {
  double best = 1e300;
  const auto start = Clock::now();
  for (int i = 0; i < 10 || Since(start) < 1.0; ++i) {
    best = std::min(best, RunTool(binary, directory));
  }
  return best;
}

// The tool's peak resident memory in KiB on one run, taken by the small
// frq_peak_memory program (see there why not from here).
int64_t PeakKiB(const std::string& binary, const fs::path& directory) {
  const std::string command =
      std::string("'") + FRQ_PEAK_MEMORY_BINARY + "' '" + directory.string() + "' '" + binary + "'";
  std::fflush(stdout);
  FILE* pipe = popen(command.c_str(), "r");
  long long kib = -1;
  if (pipe == nullptr || std::fscanf(pipe, "%lld", &kib) != 1 || pclose(pipe) != 0) {
    std::fprintf(stderr, "cannot measure the memory of %s in %s\n", binary.c_str(),
                 directory.c_str());
    std::exit(1);
  }
  return kib;
}

// One row of the result table as the tool writes it.
struct Row6 {
  std::string name;
  int64_t n, k, P, B, S;
  bool operator==(const Row6&) const = default;
};

std::vector<Row6> ToolTable(const fs::path& directory) {
  std::ifstream file(directory / "table.txt", std::ios::binary);
  std::vector<Row6> rows;
  std::string line;
  std::getline(file, line);  // header
  while (std::getline(file, line)) {
    const std::vector<std::string> fields = test::TableFields(line);
    if (fields.size() != 6) continue;
    rows.push_back({fields[0], std::stoll(fields[1]), std::stoll(fields[2]), std::stoll(fields[3]),
                    std::stoll(fields[4]), std::stoll(fields[5])});
  }
  return rows;
}

// The straightforward evaluation of a folder, in the tool's listing order,
// one random state for the whole run, as the rows the tool would write.
std::vector<Row6> StraightforwardTable(const fs::path& directory) {
  std::vector<Row6> rows;
  RandomState state;
  auto table = std::make_unique<FrequencyTable>();
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() != ".frq") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    StringSource source(bytes);
    if (!ReadFrequencyFile(source, *table).valid) continue;
    const test::TableEstimates e =
        test::RecordInReportOrder(*table, state, test::ReferenceEstimators);
    const Estimate S = e.census.overflow ? -1 : e.S;
    Estimate B = -1;
    if (e.bootstrapped && !e.bootstrap_flags.overflow) {
      B = e.bootstrap_flags.inconsistent ? -2 : Round(static_cast<long double>(e.bootstrap));
    }
    const Estimate P = e.plugin.overflow ? -1 : e.P;
    rows.push_back({entry.path().filename().string(), table->n, table->k, P, B, S});
  }
  return rows;
}

struct FolderCase {
  std::string name;
  fs::path directory;
  Target target;
  // How many times faster than the earlier tool, when one is given (0: no
  // target).
  double least_speedup = 0;
};

std::unique_ptr<FrequencyTable> Singletons(int32_t singletons, int32_t doubletons) {
  auto table = std::make_unique<FrequencyTable>();
  table->n = singletons + 2 * doubletons;
  table->f[1] = singletons;
  table->f[2] = doubletons;
  table->k = singletons + doubletons;
  return table;
}

void WriteFile(const fs::path& path, const FrequencyTable& table) {
  std::ofstream(path, std::ios::binary) << FrequencyFileText(table);
}

// 200 files of simulated restarts: restart counts spread evenly on a log
// scale from 20 to 30000, optima from 1/500 to 3 times the restarts, skews
// from 0 to 1.2.
void WriteMixedFolder(const fs::path& directory) {
  fs::create_directories(directory);
  TestRandom random(2024);
  auto table = std::make_unique<FrequencyTable>();
  for (int i = 0; i < 200; ++i) {
    const auto n = static_cast<int32_t>(
        std::lround(std::exp(std::log(20.0) + random.Unit() * std::log(30000.0 / 20.0))));
    const double share = std::exp(std::log(0.002) + random.Unit() * std::log(3 / 0.002));
    const auto optima = std::max<int32_t>(1, static_cast<int32_t>(share * n));
    SimulateRestarts(n, optima, 1.2 * random.Unit(), random.Next(), *table);
    WriteFile(directory / ("mixed-" + std::to_string(i) + ".frq"), *table);
  }
}

void TimeTool(const std::string& binary, const std::string& earlier) {
  const fs::path root = fs::temp_directory_path() / ("frq-benchmark-" + std::to_string(getpid()));
  fs::create_directories(root / "empty");
  std::vector<FolderCase> cases;
  const auto one_file = [&](const std::string& name, const FrequencyTable& table, Target target) {
    const fs::path directory = root / ("case-" + std::to_string(cases.size()));
    fs::create_directories(directory);
    WriteFile(directory / "restarts.frq", table);
    cases.push_back({name + " (k=" + std::to_string(table.k) + ")", directory, target});
  };
  const struct {
    int32_t optima;
    double skew;
    uint64_t seed;
  } landscapes[] = {{34300, 0.0, 1}, {5000, 0.5, 2}, {500, 0.3, 3}, {50, 0.0, 4}};
  for (const auto& landscape : landscapes) {
    auto table = std::make_unique<FrequencyTable>();
    SimulateRestarts(30000, landscape.optima, landscape.skew, landscape.seed, *table);
    one_file("n=30000 landscape", *table, {5, 0.004});
  }
  {
    auto table = std::make_unique<FrequencyTable>();
    SimulateRestarts(30000, 500000, 0.0, 5, *table);
    one_file("n=30000 nearly all distinct", *table, {15, 0.01});
  }
  one_file("29998 singletons, 1 doubleton", *Singletons(29998, 1), {15, 0.01});
  one_file("30000 singletons", *Singletons(30000, 0), {40, 0.25});
  WriteMixedFolder(root / "mixed");
  cases.push_back({"folder of 200 mixed files", root / "mixed", {}, 10});

  Heading(
      "The tool as a process, start-up included (fast: best of >= 10 runs), beside the "
      "straightforward evaluation of the same files in this process (one run)");
  const double empty = BestToolSeconds(binary, root / "empty");
  int64_t peak_kib = PeakKiB(binary, root / "empty");
  std::printf("%-46s %10.3f ms   peak %lld KiB\n", "start-up and exit (empty folder)", empty * 1e3,
              static_cast<long long>(peak_kib));
  if (!earlier.empty()) {
    std::printf("%-46s %10.3f ms\n", "  the earlier tool",
                BestToolSeconds(earlier, root / "empty") * 1e3);
  }
  bool identical = true;
  for (const FolderCase& c : cases) {
    const double fast = BestToolSeconds(binary, c.directory);
    const int64_t peak = PeakKiB(binary, c.directory);
    const std::vector<Row6> tool_rows = ToolTable(c.directory);
    std::vector<Row6> straight_rows;
    const double straight = OnceSeconds([&] { straight_rows = StraightforwardTable(c.directory); });
    peak_kib = std::max(peak_kib, peak);
    std::string extra = "peak " + std::to_string(peak) + " KiB";
    if (!earlier.empty()) {
      const double before = BestToolSeconds(earlier, c.directory);
      char text[96];
      std::snprintf(text, sizeof text, ", earlier tool %.3f ms (%.1fx)", before * 1e3,
                    before / fast);
      extra += text;
      if (c.least_speedup > 0) {
        const bool met = before / fast >= c.least_speedup;
        all_targets_met = all_targets_met && met;
        std::snprintf(text, sizeof text, " %s: >= %gx", met ? "met" : "MISSED", c.least_speedup);
        extra += text;
      }
    }
    if (tool_rows != straight_rows || tool_rows.empty()) {
      identical = false;
      extra += ", TABLE DIFFERS";
    }
    Row(c.name, fast, straight, c.target, extra);
  }
  std::printf("\nhighest peak resident memory of the tool: %lld KiB (target: <= 65536 KiB) %s\n",
              static_cast<long long>(peak_kib), peak_kib <= 65536 ? "met" : "MISSED");
  all_targets_met = all_targets_met && peak_kib <= 65536;
  std::printf("tables written by the tool %s the straightforward estimates\n",
              identical ? "equal" : "DIFFER FROM");
  fs::remove_all(root);
  if (!identical) std::exit(1);
}

int Main(int argc, char** argv) {
  TimeEstimators();
  if (argc > 1) {
    TimeTool(fs::absolute(argv[1]).string(), argc > 2 ? fs::absolute(argv[2]).string() : "");
  }
  std::printf("\n%s\n", all_targets_met ? "every target met" : "SOME TARGET MISSED");
  return 0;
}

}  // namespace
}  // namespace frq

int main(int argc, char** argv) { return frq::Main(argc, argv); }
