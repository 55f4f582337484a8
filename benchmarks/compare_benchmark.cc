// Times frq-compare over a directory of 1000 simulated files of 30000
// restarts, and, in this process, what a row costs beyond the census and
// plug-in estimates it shares with frq-estimate.
//
//   compare_benchmark PATH-TO-frq-compare
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compare/comparison.h"
#include "estimators/census_interval.h"
#include "estimators/plugin.h"
#include "estimators/richness.h"
#include "estimators/schnabel.h"
#include "testing/landscapes.h"

extern char** environ;

namespace frq {
namespace {

using namespace test;  // the shared test support

using Clock = std::chrono::steady_clock;

constexpr int Files = 1000;
constexpr int32_t Restarts = 30000;

// The smallest of `runs` timings of `work`, in seconds.
template <typename Work>
double BestOf(int runs, Work work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto begin = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - begin).count());
  }
  return best;
}

volatile int64_t sink;

// Landscapes of 50 to 20000 optima with equal basins (skew 0) and
// Zipf-like ones (skew 0.5 and 1), in turn, each file with its own seed.
std::vector<std::unique_ptr<FrequencyTable>> Landscapes() {
  constexpr int32_t Optima[] = {50, 200, 1000, 5000, 20000};
  constexpr double Skews[] = {0.0, 0.5, 1.0};
  std::vector<std::unique_ptr<FrequencyTable>> tables;
  for (int i = 0; i < Files; ++i) {
    tables.push_back(std::make_unique<FrequencyTable>());
    SimulateRestarts(Restarts, Optima[i % 5], Skews[(i / 5) % 3], 1000 + static_cast<uint64_t>(i),
                     *tables.back());
  }
  return tables;
}

double RunCompare(const std::string& binary, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {binary.c_str(), directory.c_str(), nullptr};
  const auto begin = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) !=
      0) {
    std::fprintf(stderr, "cannot start %s\n", binary.c_str());
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "frq-compare failed on %s\n", directory.c_str());
    std::exit(1);
  }
  return seconds;
}

int Main(int argc, char** argv) {
  const std::vector<std::unique_ptr<FrequencyTable>> tables = Landscapes();

  const double shared = BestOf(3, [&] {
    for (const auto& table : tables) {
      EstimateFlags census_flags, plugin_flags;
      sink =
          SchnabelEstimate(table->k, table->n, census_flags) + PluginEstimate(*table, plugin_flags);
    }
  });
  const double extras = BestOf(3, [&] {
    for (const auto& table : tables) {
      const std::optional<CensusInterval> interval = CensusLikelihoodInterval(table->k, table->n);
      sink = (interval ? interval->high : 0) +
             static_cast<int64_t>(*EstimateRichness(ClassesOfTable(*table)).jack2);
    }
  });
  const double rows = BestOf(3, [&] {
    for (const auto& table : tables)
      sink = static_cast<int64_t>(CsvRow("x", CompareEstimates(*table)).size());
  });
  std::printf("%d tables of %d restarts, in this process (best of 3):\n", Files, Restarts);
  std::printf("  census + plug-in                 %9.3f ms  (%7.1f us a file)\n", shared * 1e3,
              shared * 1e6 / Files);
  std::printf("  interval + ecology estimators    %9.3f ms  (%7.2f us a file)\n", extras * 1e3,
              extras * 1e6 / Files);
  std::printf("  whole rows with their CSV text   %9.3f ms  (%7.1f us a file)\n", rows * 1e3,
              rows * 1e6 / Files);

  // The widest intervals: k close to n, ends near 8e9; (29991, 29992) is
  // one of the cases where the sum of k terms decides an end.
  for (const auto& [k, n] :
       {std::pair<int32_t, int32_t>{29999, 30000}, {29991, 29992}, {20000, 30000}}) {
    const double interval =
        BestOf(5, [k = k, n = n] { sink = CensusLikelihoodInterval(k, n)->high; });
    const std::string label =
        "interval (k = " + std::to_string(k) + ", n = " + std::to_string(n) + ")";
    std::printf("  %-32s %9.3f us\n", label.c_str(), interval * 1e6);
  }

  if (argc > 1) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                            ("frq-compare-benchmark-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    for (int i = 0; i < Files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "landscape-%04d.frq", i);
      std::ofstream(directory / name, std::ios::binary)
          << FrequencyFileText(*tables[static_cast<size_t>(i)]);
    }
    const std::string binary = std::filesystem::absolute(argv[1]).string();
    const double wall = BestOf(3, [&] { RunCompare(binary, directory.string()); });
    std::printf("frq-compare over %d files: %.3f s wall (best of 3)\n", Files, wall);
    std::filesystem::remove_all(directory);
  }
  return 0;
}

}  // namespace
}  // namespace frq

int main(int argc, char** argv) { return frq::Main(argc, argv); }
