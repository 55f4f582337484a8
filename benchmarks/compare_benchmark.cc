// Times frq-compare over a directory of 1000 simulated files of 30000
// restarts, alone and with its sampling curves and HTML report, and over
// single files of 10^9 restarts; and, in this process, what a row costs
// beyond the census and plug-in estimates it shares with frq-estimate, for
// those files and for the large ones, and what the curves and the report
// cost. Then the whole row, mixed-Poisson models included, file by file
// over 1000 files of mixed shapes (equal basins, Zipf, geometric and
// log-normal landing chances, 20 to 100000 optima): the total, the median
// and the slowest files, and where the slowest spend their fits (the
// evaluations of each family, those in the mixtures' profiles apart, and
// what one evaluation of each family costs).
//
//   compare_benchmark PATH-TO-frq-compare
//   compare_benchmark --write-mixed DIRECTORY   (only writes the mixed files there, as .frq)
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
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compare/comparison.h"
#include "compare/curves.h"
#include "compare/report.h"
#include "estimators/census_interval.h"
#include "estimators/chao1.h"
#include "estimators/equal_basins.h"
#include "estimators/mixed_poisson_family.h"
#include "estimators/model_columns.h"
#include "estimators/model_fit.h"
#include "estimators/model_profile.h"
#include "estimators/plugin.h"
#include "estimators/richness.h"
#include "estimators/sampling_curve.h"
#include "estimators/schnabel.h"
#include "testing/landscapes.h"
#include "testing/study_landscapes.h"
#include "testing/timing.h"

extern char** environ;

namespace frq {
namespace {

using namespace test;  // the shared test support

constexpr int Files = 1000;
constexpr int32_t Restarts = 30000;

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

// A record of 10^9 restarts on `optima` optima of weight 1 / (i + 1)^skew:
// each optimum's visits drawn from the normal approximation of its
// binomial (Box-Muller), then moved one by one until they add up to
// exactly 10^9.
FrequencyClasses LargeRecord(int32_t optima, double skew, uint64_t seed) {
  constexpr int64_t Large = 1000000000;
  std::vector<double> weights(static_cast<size_t>(optima));
  double total = 0;
  for (int32_t i = 0; i < optima; ++i)
    total += weights[static_cast<size_t>(i)] = std::pow(i + 1.0, -skew);
  TestRandom random(seed);
  std::vector<int64_t> visits(static_cast<size_t>(optima));
  int64_t sum = 0;
  for (int32_t i = 0; i < optima; ++i) {
    const double mean = Large * weights[static_cast<size_t>(i)] / total;
    const double z =
        std::sqrt(-2 * std::log(1 - random.Unit())) * std::cos(6.283185307179586 * random.Unit());
    const auto v = std::max<int64_t>(0, std::llround(mean + std::sqrt(mean) * z));
    visits[static_cast<size_t>(i)] = v;
    sum += v;
  }
  // The few thousand restarts the rounding left over or took too many, one
  // at a time on random optima.
  for (int64_t left = Large - sum; left != 0;) {
    int64_t& v = visits[static_cast<size_t>(random.Between(0, optima - 1))];
    if (left > 0) {
      ++v;
      --left;
    } else if (v > 0) {
      --v;
      ++left;
    }
  }
  std::sort(visits.begin(), visits.end());
  FrequencyClasses record;
  record.n = static_cast<int32_t>(Large);
  for (const int64_t v : visits) {
    if (v == 0) continue;
    ++record.k;
    if (!record.classes.empty() && record.classes.back().visits == v) {
      ++record.classes.back().optima;
    } else {
      record.classes.push_back({static_cast<int32_t>(v), 1});
    }
  }
  return record;
}

// The mixed set: each file's landing chances of one shape on 20 to 100000
// optima (from dense, counts in the thousands, to sparse, most optima seen
// once), shapes and sizes in turn, each file with its own seed.
struct MixedShape {
  const char* name;
  std::vector<double> (*weights)(int32_t optima, uint64_t seed);
};
const MixedShape MixedShapes[] = {
    {"equal", [](int32_t m, uint64_t) { return UniformWeights(m); }},
    {"zipf1", [](int32_t m, uint64_t) { return ZipfWeights(m, 1); }},
    {"zipf1.5", [](int32_t m, uint64_t) { return ZipfWeights(m, 1.5); }},
    {"geom1000", [](int32_t m, uint64_t) { return GeometricWeights(m, 1000); }},
    {"lognormal1", [](int32_t m, uint64_t seed) { return LogNormalWeights(m, 1, seed); }},
    {"lognormal2", [](int32_t m, uint64_t seed) { return LogNormalWeights(m, 2, seed); }},
};
constexpr int32_t MixedOptima[] = {20, 50, 200, 1000, 5000, 20000, 100000};

struct MixedFile {
  std::string name;  // shape-optima-seed
  FrequencyClasses record;
};

std::vector<MixedFile> MixedFiles() {
  std::vector<MixedFile> files;
  constexpr int Sizes = static_cast<int>(std::size(MixedOptima));
  for (int i = 0; i < Files; ++i) {
    const MixedShape& shape = MixedShapes[static_cast<size_t>(i / Sizes) % std::size(MixedShapes)];
    const int32_t optima = MixedOptima[i % Sizes];
    const uint64_t seed = 5000 + static_cast<uint64_t>(i);
    TestRandom random(seed);
    const RestartSampler sampler(ChancesOf(shape.weights(optima, seed)));
    files.push_back(
        {std::string(shape.name) + "-" + std::to_string(optima) + "-" + std::to_string(seed),
         sampler.Record(Restarts, random)});
  }
  return files;
}

// The evaluations of each family (all, and those with the Hessian) that
// the models of one record take, with a fitter of its own.
struct FitCost {
  int64_t evaluations[std::size(ModelFamilies) + 1] = {};
  int64_t hessians[std::size(ModelFamilies) + 1] = {};
  double seconds = 0;
  ModelColumns columns;
  int64_t profile_evaluations[2] = {};  // geo2's and geo3's profiles at the cut, when they pass
};
FitCost CostOfModels(const FrequencyClasses& record) {
  constexpr Family Counted[] = {Family::Poisson,          Family::NegativeBinomial,
                                Family::Geometric2,       Family::Geometric3,
                                Family::PoissonLognormal, Family::FixedSizeNegativeBinomial};
  ModelFitter fitter;
  FitCost cost;
  cost.seconds = BestOf(3, [&] {
    ModelFitter timed;
    cost.columns = EstimateModelColumns(
        record, SampleCoverage(record.n, record.Count(1), record.Count(2)), timed);
  });
  cost.columns = EstimateModelColumns(
      record, SampleCoverage(record.n, record.Count(1), record.Count(2)), fitter);
  for (size_t f = 0; f < std::size(Counted); ++f) {
    cost.evaluations[f] = fitter.Evaluator().Evaluations(Counted[f]);
    cost.hessians[f] = fitter.Evaluator().HessianEvaluations(Counted[f]);
  }
  // The mixtures' share in the profiles: each fitted afresh at the chosen
  // cut, then its interval, counted apart.
  if (cost.columns.model) {
    const CutCounts cut = CutAt(record, cost.columns.model->fit.tau);
    for (const Family family : {Family::Geometric2, Family::Geometric3}) {
      ModelFitter alone;
      const FamilyFit fit = alone.Fit(family, cut, nullptr);
      const int64_t before = alone.Evaluator().Evaluations(family);
      if (fit.Passes()) sink = static_cast<int64_t>(ProfileLikelihoodInterval(alone, fit, cut).low);
      cost.profile_evaluations[family == Family::Geometric3] =
          alone.Evaluator().Evaluations(family) - before;
    }
  }
  return cost;
}

// What one evaluation of each family costs at tau = 100 with every count
// 1..100 asked for (the largest a fit makes), its value alone and with the
// Hessian: with the counts above, where the fits' time goes.
void EvaluationCosts() {
  struct Point {
    const char* name;
    Family family;
    Vector theta;
  };
  const Point points[] = {
      {"pois (lambda 5)", Family::Poisson, {1.6L}},
      {"nb (mu 5, r 1)", Family::NegativeBinomial, {1.6L, 0}},
      {"geo2", Family::Geometric2, {0, 3, 0}},
      {"geo3", Family::Geometric3, {-1, 1, 3, 0, 0}},
      {"pln (mu 1, sigma 1)", Family::PoissonLognormal, {1, 0}},
      {"pln (mu -2, sigma 3)", Family::PoissonLognormal, {-2, 1.1L}},
      {"nb_fixed", Family::FixedSizeNegativeBinomial, {1.6L}},
  };
  std::vector<int32_t> counts(100);
  for (int32_t x = 1; x <= 100; ++x) counts[static_cast<size_t>(x - 1)] = x;
  FamilyEvaluator evaluator;
  PmfTerms terms;
  constexpr int Repeats = 2000;
  std::printf("One evaluation at tau = 100, counts 1..100 (best of 3 runs of %d):\n", Repeats);
  for (const Point& point : points) {
    double cost[2];
    for (const Order order : {Order::Value, Order::Hessian}) {
      cost[order == Order::Hessian] =
          BestOf(3,
                 [&] {
                   for (int i = 0; i < Repeats; ++i) {
                     evaluator.Evaluate(point.family, point.theta, 100, counts, true, order, terms);
                     sink = static_cast<int64_t>(terms.positive.log);
                   }
                 }) /
          Repeats;
    }
    std::printf("  %-22s value %7.2f us, with the Hessian %7.2f us\n", point.name, cost[0] * 1e6,
                cost[1] * 1e6);
  }
}

// The whole row of every mixed file, one at a time on this thread: the
// total, the median, the slowest, and the fits of the slowest by family.
void MixedRows(FrequencyTable& scratch) {
  const std::vector<MixedFile> files = MixedFiles();
  // Once untimed: the Poisson-lognormal's tables are made on first use.
  for (const MixedFile& file : files) {
    sink = static_cast<int64_t>(CsvRow("x", CompareEstimates(file.record, {}, scratch)).size());
  }
  std::vector<double> seconds(files.size());
  double total = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    seconds[i] = BestOf(3, [&] {
      sink =
          static_cast<int64_t>(CsvRow("x", CompareEstimates(files[i].record, {}, scratch)).size());
    });
    total += seconds[i];
  }
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  std::printf(
      "Whole rows, models included, %d files of %d restarts of mixed shapes, one thread (best "
      "of 3 each):\n",
      Files, Restarts);
  std::printf(
      "  total %.3f s (target 5 s), median %.3f ms (target 3 ms), 90%% %.3f ms, slowest "
      "%.3f ms (target 100 ms)\n",
      total, median * 1e3, sorted[sorted.size() * 9 / 10] * 1e3, sorted.back() * 1e3);
  std::vector<size_t> order(files.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return seconds[a] > seconds[b]; });
  std::printf(
      "  the slowest; the models alone, and their evaluations by family (all/with the "
      "Hessian):\n");
  std::printf("  %-24s %6s %6s %6s %5s %8s %8s  %-9s %-9s %-9s %-9s %-9s %-9s %s\n", "file", "k",
              "c_max", "model", "tau", "row ms", "models", "pois", "nb", "geo2", "geo3", "pln",
              "nb_fixed", "profiles geo2/geo3");
  for (size_t rank = 0; rank < 10; ++rank) {
    const MixedFile& file = files[order[rank]];
    const FitCost cost = CostOfModels(file.record);
    const auto& model = cost.columns.model;
    std::printf("  %-24s %6d %6d %6s %5s %8.2f %8.2f ", file.name.c_str(), file.record.k,
                file.record.classes.empty() ? 0 : file.record.classes.back().visits,
                model ? std::string(FamilyName(model->fit.family)).c_str() : "NA",
                model ? std::to_string(model->fit.tau).c_str() : "NA", seconds[order[rank]] * 1e3,
                cost.seconds * 1e3);
    for (size_t f = 0; f < std::size(cost.evaluations); ++f) {
      const std::string counts =
          std::to_string(cost.evaluations[f]) + "/" + std::to_string(cost.hessians[f]);
      std::printf(" %-9s", counts.c_str());
    }
    std::printf(" %lld/%lld\n", static_cast<long long>(cost.profile_evaluations[0]),
                static_cast<long long>(cost.profile_evaluations[1]));
  }
}

std::string RecordText(const FrequencyClasses& record) {
  std::string text = std::to_string(record.n) + " restarts\r\n";
  for (const FrequencyClass& entry : record.classes) {
    text += std::to_string(entry.visits) + " " + std::to_string(entry.optima) + "\r\n";
  }
  return text;
}

double RunCompare(const std::string& binary, const std::string& path,
                  const std::vector<std::string>& options = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<const char*> argv = {binary.c_str()};
  for (const std::string& option : options) argv.push_back(option.c_str());
  argv.push_back(path.c_str());
  argv.push_back(nullptr);
  const auto begin = Clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, binary.c_str(), &actions, nullptr, const_cast<char**>(argv.data()),
                  environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", binary.c_str());
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "frq-compare failed on %s\n", path.c_str());
    std::exit(1);
  }
  return seconds;
}

int Main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-mixed") {
    // The mixed files alone, for comparing frq-compare's rows between builds.
    std::filesystem::create_directories(argv[2]);
    for (const MixedFile& file : MixedFiles()) {
      std::ofstream(std::filesystem::path(argv[2]) / (file.name + ".frq"), std::ios::binary)
          << RecordFileText(file.record);
    }
    return 0;
  }
  const std::vector<std::unique_ptr<FrequencyTable>> tables = Landscapes();
  std::vector<FrequencyClasses> records;
  for (const auto& table : tables) records.push_back(ClassesOfTable(*table));

  const double shared = BestOf(3, [&] {
    for (const auto& table : tables) {
      EstimateFlags census_flags, plugin_flags;
      sink =
          SchnabelEstimate(table->k, table->n, census_flags) + PluginEstimate(*table, plugin_flags);
    }
  });
  const double extras = BestOf(3, [&] {
    for (const FrequencyClasses& record : records) {
      const std::optional<CensusInterval> interval = CensusLikelihoodInterval(record.k, record.n);
      sink = (interval ? interval->high : 0) +
             static_cast<int64_t>(*EstimateRichness(record).jack2) +
             static_cast<int64_t>(EqualBasinsPValue(record).value_or(0) * 1000);
    }
  });
  const auto scratch = std::make_unique<FrequencyTable>();
  const double rows = BestOf(3, [&] {
    for (const FrequencyClasses& record : records) {
      sink = static_cast<int64_t>(CsvRow("x", CompareEstimates(record, {}, *scratch)).size());
    }
  });
  std::printf("%d tables of %d restarts, in this process (best of 3):\n", Files, Restarts);
  std::printf("  census + plug-in                 %9.3f ms  (%7.1f us a file)\n", shared * 1e3,
              shared * 1e6 / Files);
  std::printf("  interval, MLE, test, ecology     %9.3f ms  (%7.2f us a file)\n", extras * 1e3,
              extras * 1e6 / Files);
  std::printf("  whole rows with their CSV text   %9.3f ms  (%7.1f us a file)\n", rows * 1e3,
              rows * 1e6 / Files);

  // The curves: 81 points each (40 below n, n, 40 up to 2n), with their
  // intervals, and the two effort columns; then their CSV text and the
  // whole report.
  std::vector<ReportEntry> entries(tables.size());
  const double curves = BestOf(3, [&] {
    for (size_t i = 0; i < tables.size(); ++i) {
      const SamplingCurve curve(records[i]);
      entries[i].curve = curve.Points(2 * int64_t{records[i].n});
      sink = static_cast<int64_t>(curve.RestartsForCoverage().value_or(0) +
                                  curve.RestartsForChao1Share().value_or(0));
    }
  });
  for (size_t i = 0; i < tables.size(); ++i) {
    entries[i].file = "landscape-" + std::to_string(i) + ".frq";
    entries[i].row = CompareEstimates(records[i], {}, *scratch);
  }
  const double curves_text = BestOf(3, [&] {
    for (const ReportEntry& entry : entries) {
      sink = static_cast<int64_t>(CurvesCsvRows(entry.file, entry.curve).size());
    }
  });
  size_t report_size = 0;
  const double report = BestOf(3, [&] { report_size = ReportHtml(entries).size(); });
  std::printf("  curves, 81 points, and effort    %9.3f ms  (%7.1f us a file)\n", curves * 1e3,
              curves * 1e6 / Files);
  std::printf("  curves' CSV text                 %9.3f ms  (%7.1f us a file)\n", curves_text * 1e3,
              curves_text * 1e6 / Files);
  std::printf("  the report's HTML (%4.1f MB)      %9.3f ms  (%7.1f us a file)\n",
              static_cast<double>(report_size) / 1e6, report * 1e3, report * 1e6 / Files);

  // The widest intervals: k close to n, ends near 8e9; (29991, 29992) is
  // one of the cases where quadruple precision decides an end, as
  // (2147483600, 2147483647) is.
  for (const auto& [k, n] : {std::pair<int32_t, int32_t>{29999, 30000},
                             {29991, 29992},
                             {20000, 30000},
                             {600000000, 1000000000},
                             {2147483600, 2147483647}}) {
    const double interval =
        BestOf(5, [k = k, n = n] { sink = CensusLikelihoodInterval(k, n)->high; });
    const std::string label =
        "interval (k = " + std::to_string(k) + ", n = " + std::to_string(n) + ")";
    std::printf("  %-44s %9.3f us\n", label.c_str(), interval * 1e6);
  }

  EvaluationCosts();
  MixedRows(*scratch);

  // Files of 10^9 restarts: a row costs what its classes cost, not n.
  struct Large {
    const char* name;
    FrequencyClasses record;
  };
  const Large large[] = {
      {"10^9 restarts, 10^9 equal basins", BillionEqualBasins()},
      {"10^9 restarts, 10^6 equal basins", LargeRecord(1000000, 0, 31)},
      {"10^9 restarts, 10^6 Zipf s = 1", LargeRecord(1000000, 1, 32)},
  };
  std::printf("Rows of 10^9 restarts, in this process (best of 5):\n");
  for (const Large& file : large) {
    const double row = BestOf(5, [&] {
      sink = static_cast<int64_t>(CsvRow("x", CompareEstimates(file.record, {}, *scratch)).size());
    });
    std::printf("  %-34s %6zu classes %9.2f us\n", file.name, file.record.classes.size(),
                row * 1e6);
  }

  if (argc > 1) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                            ("frq-compare-benchmark-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory / "many");
    for (int i = 0; i < Files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "landscape-%04d.frq", i);
      std::ofstream(directory / "many" / name, std::ios::binary)
          << FrequencyFileText(*tables[static_cast<size_t>(i)]);
    }
    const std::string binary = std::filesystem::absolute(argv[1]).string();
    const double wall = BestOf(3, [&] { RunCompare(binary, (directory / "many").string()); });
    std::printf("frq-compare over %d files of %d restarts: %.3f s wall (best of 3)\n", Files,
                Restarts, wall);
    // One file alone: start-up and all.
    const std::string one = (directory / "many" / "landscape-0002.frq").string();
    std::printf("frq-compare on one file of %d restarts:      %7.3f ms wall (best of 5)\n",
                Restarts, BestOf(5, [&] { RunCompare(binary, one); }) * 1e3);
    for (const Large& file : large) {
      const std::filesystem::path path = directory / "large.frq";
      std::ofstream(path, std::ios::binary) << RecordText(file.record);
      std::printf("frq-compare on %-34s %7.3f ms wall (best of 5)\n", file.name,
                  BestOf(5, [&] { RunCompare(binary, path.string()); }) * 1e3);
    }
    std::filesystem::create_directories(directory / "mixed");
    for (const MixedFile& file : MixedFiles()) {
      std::ofstream(directory / "mixed" / (file.name + ".frq"), std::ios::binary)
          << RecordFileText(file.record);
    }
    std::printf("frq-compare over the %d files of mixed shapes: %.3f s wall (best of 3)\n", Files,
                BestOf(3, [&] { RunCompare(binary, (directory / "mixed").string()); }));
    const std::string curves_file = (directory / "curves.csv").string();
    const std::string report_file = (directory / "report.html").string();
    const double with_curves = BestOf(3, [&] {
      RunCompare(binary, (directory / "many").string(),
                 {"--curves", curves_file, "--report", report_file});
    });
    std::printf("frq-compare --curves --report over %d files: %.3f s wall (best of 3)\n", Files,
                with_curves);
    std::filesystem::remove_all(directory);
  }
  return 0;
}

}  // namespace
}  // namespace frq

int main(int argc, char** argv) { return frq::Main(argc, argv); }
