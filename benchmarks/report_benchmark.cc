// What frq-compare's report and figures cost on a big folder: writes FILES
// simulated frequency files (default 20000), then runs frq-compare on them
// through frq_peak_memory, with --report alone and with --figures, and
// prints for each its wall time, its peak memory, and the size of what it
// wrote; and, where Chromium is on PATH, how long a headless Chromium takes
// to load the page and paint it (its start-up on an empty page given
// beside it), and how long to open a file that is drawn on demand.
//
//   report_benchmark PATH-TO-frq-compare [FILES]
//
// The targets for 20000 files: the page at most 40 MB, frq-compare's peak
// memory at most 300 MB, Chromium's load within 15 s.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "input/frequency_table.h"
#include "testing/landscapes.h"
#include "testing/timing.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

namespace fs = std::filesystem;

// The folder: restarts from 1000 to 30000, landscapes of 50 to 20000
// optima with equal or Zipf-like basins, each file with its own seed, so
// that the verdicts, efforts and curves vary as in a real study.
void WriteFolder(const fs::path& folder, int files) {
  constexpr int32_t Restarts[] = {1000, 3000, 10000, 30000};
  constexpr int32_t Optima[] = {50, 200, 1000, 5000, 20000};
  constexpr double Skews[] = {0.0, 0.5, 1.0};
  fs::create_directories(folder);
  const auto table = std::make_unique<FrequencyTable>();
  for (int i = 0; i < files; ++i) {
    SimulateRestarts(Restarts[i % 4], Optima[(i / 4) % 5], Skews[(i / 20) % 3],
                     5000 + static_cast<uint64_t>(i), *table);
    char name[32];
    std::snprintf(name, sizeof name, "landscape-%05d.frq", i);
    std::ofstream(folder / name, std::ios::binary) << FrequencyFileText(*table);
  }
}

// Runs `command` through the shell; its status.
int Shell(const std::string& command) {
  std::fflush(stdout);
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs frq-compare in `directory` through frq_peak_memory; its peak in KiB
// (-1 when it failed) and its wall time.
struct Run {
  long long kib = -1;
  double seconds = 0;
};
Run PeakRun(const std::string& directory, const std::vector<std::string>& arguments) {
  std::string command = std::string("'") + FRQ_PEAK_MEMORY_BINARY + "' '" + directory + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  std::fflush(stdout);
  Run run;
  const auto start = Clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr || std::fscanf(pipe, "%lld", &run.kib) != 1 || pclose(pipe) != 0) {
    run.kib = -1;
  }
  run.seconds = Since(start);
  return run;
}

std::optional<std::string> Chromium() {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path candidate = fs::path(directory) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return std::nullopt;
}

// A headless Chromium's time to load `url` and paint a screenshot, start-up
// included; the network is closed and the page needs none.
double BrowserSeconds(const std::string& chromium, const fs::path& scratch,
                      const std::string& url) {
  const fs::path profile = scratch / "profile";
  fs::remove_all(profile);
  const std::string command =
      "'" + chromium +
      "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir='" +
      profile.string() + "' --window-size=1100,900 --screenshot='" +
      (scratch / "shot.png").string() + "' '" + url + "' >/dev/null 2>&1";
  const auto start = Clock::now();
  if (Shell(command) != 0) return -1;
  return Since(start);
}

// The number of bytes of every file under `directory`, and their count.
std::pair<uintmax_t, size_t> Tree(const fs::path& directory) {
  uintmax_t bytes = 0;
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    bytes += entry.file_size();
    ++files;
  }
  return {bytes, files};
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_benchmark PATH-TO-frq-compare [FILES]\n");
    return 2;
  }
  const std::string binary = fs::absolute(argv[1]).string();
  const int files = argc > 2 ? std::atoi(argv[2]) : 20000;
  const fs::path scratch =
      fs::temp_directory_path() / ("frq-report-benchmark-" + std::to_string(getpid()));
  const fs::path folder = scratch / "runs";
  const auto generated = Clock::now();
  WriteFolder(folder, files);
  std::printf("%d simulated files written in %.1f s\n", files, Since(generated));

  const Run csv = PeakRun(folder.string(), {binary, "-o", "../rows.csv"});
  std::printf("frq-compare, CSV alone:        %7.2f s wall, peak %7.1f MB\n", csv.seconds,
              static_cast<double>(csv.kib) / 1024);
  const Run report =
      PeakRun(folder.string(), {binary, "-o", "../rows.csv", "--report", "../r.html"});
  const auto page = fs::file_size(scratch / "r.html");
  std::printf(
      "frq-compare --report:          %7.2f s wall, peak %7.1f MB (target 300), page %.1f MB "
      "(target 40)\n",
      report.seconds, static_cast<double>(report.kib) / 1024, static_cast<double>(page) / 1e6);
  const Run figures =
      PeakRun(folder.string(), {binary, "-o", "../rows.csv", "--figures", "../figs"});
  const auto [figure_bytes, figure_files] = Tree(scratch / "figs");
  std::printf("frq-compare --figures:         %7.2f s wall, peak %7.1f MB, %zu figures, %.1f MB\n",
              figures.seconds, static_cast<double>(figures.kib) / 1024, figure_files,
              static_cast<double>(figure_bytes) / 1e6);
  if (csv.kib < 0 || report.kib < 0 || figures.kib < 0) {
    std::fprintf(stderr, "frq-compare failed\n");
    return 1;
  }

  if (const std::optional<std::string> chromium = Chromium()) {
    std::ofstream(scratch / "empty.html") << "<!DOCTYPE html><title>empty</title>\n";
    const double empty =
        BrowserSeconds(*chromium, scratch, "file://" + (scratch / "empty.html").string());
    const double load =
        BrowserSeconds(*chromium, scratch, "file://" + (scratch / "r.html").string());
    // The last file read is drawn on demand (it is among the least needy
    // only by chance; any file not drawn in the page would do).
    const double opened =
        BrowserSeconds(*chromium, scratch,
                       "file://" + (scratch / "r.html").string() + "#f" + std::to_string(files));
    std::printf("Chromium, load and paint:      %7.2f s (an empty page: %.2f s; target 15)\n", load,
                empty);
    std::printf("Chromium, opened at #f%d:   %7.2f s\n", files, opened);
  } else {
    std::printf("Chromium is not on PATH: the page's load time is not measured\n");
  }
  fs::remove_all(scratch);
  return 0;
}

}  // namespace
}  // namespace frq

int main(int argc, char** argv) { return frq::Main(argc, argv); }
