// Size and power of frq-compare's equal_basins_p by simulation, and what a
// p-value costs. Deterministic: every file has its own fixed seed.
//
//   equal_basins_check [FILES]      (FILES per cell, default 2000)
//
// Size: equal basins, M optima and n restarts, the share of files whose
// p-value falls below 0.05 and 0.01. Power: M = 1000, n = 3000, uneven
// basins (weights 1/i^s, q^i, and log-normal e^(sigma Z)), the share below
// 0.05.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "estimators/equal_basins.h"
#include "testing/landscapes.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

using Clock = std::chrono::steady_clock;

// Each timed p-value is written here. Because the write is volatile, the compiler cannot drop the
// EqualBasinsPValue calls whose results are otherwise unused.
volatile double sink;

// Shares for one cell of the table: below_5 and below_1 are the fractions of files with p under
// 0.05 and 0.01, and mean_k is the average of record.k.
struct Rates {
  double below_5 = 0;
  double below_1 = 0;
  double mean_k = 0;
};

// File f is simulated with seed + f, so a cell uses the seeds seed through seed + files - 1. The
// comparisons add 0 or 1 per file, and the totals become shares after the loop.
Rates Simulate(const std::vector<double>& weights, int32_t restarts, int files, uint64_t seed) {
  Rates rates;
  for (int file = 0; file < files; ++file) {
    const FrequencyClasses record =
        SimulateClasses(weights, restarts, seed + static_cast<uint64_t>(file));
    // A missing p-value counts as 1, so it never falls below either threshold.
    const double p = EqualBasinsPValue(record).value_or(1);
    rates.below_5 += p < 0.05;
    rates.below_1 += p < 0.01;
    rates.mean_k += record.k;
  }
  rates.below_5 /= files;
  rates.below_1 /= files;
  rates.mean_k /= files;
  return rates;
}

// Seconds per p-value over `records`, best of 5.
double CostOf(const std::vector<FrequencyClasses>& records) {
  // Starts above any real duration so that the first run sets the best time.
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    const auto begin = Clock::now();
    for (const FrequencyClasses& record : records) sink = EqualBasinsPValue(record).value_or(1);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - begin).count());
  }
  // Divides the best total time over the whole list by the number of records, which gives seconds
  // per p-value.
  return best / static_cast<double>(records.size());
}

int Main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::printf("Size: equal basins, %d files a cell; share of p < 0.05 and p < 0.01\n", files);
  std::printf("%8s", "M \\ n/M");
  const double ratios[] = {0.1, 0.4, 1, 2, 4, 10};
  for (const double ratio : ratios) std::printf("      %4.1f     ", ratio);
  std::printf("\n");
  uint64_t seed = 1;
  for (const int32_t optima : {10, 20, 50, 200, 1000, 5000}) {
    std::printf("%8d", optima);
    const std::vector<double> weights(static_cast<size_t>(optima), 1.0);
    for (const double ratio : ratios) {
      // The number of restarts is the n/M ratio times the optima, rounded and raised to at least
      // 2. For example, M = 10 and ratio 0.1 give lround(1.0) = 1, which becomes 2.
      const auto restarts = std::max(2, static_cast<int32_t>(std::lround(ratio * optima)));
      const Rates rates = Simulate(weights, restarts, files, seed);
      // Moves past the seeds Simulate just used, so no two cells share a file seed.
      seed += static_cast<uint64_t>(files);
      std::printf("  %.4f %.4f ", rates.below_5, rates.below_1);
    }
    std::printf("\n");
  }

  // The power cells use half as many files as the size cells.
  std::printf("\nPower: M = 1000, n = 3000, %d files each; share of p < 0.05\n", files / 2);
  struct Landscape {
    std::string name;
    std::vector<double> weights;
  };
  std::vector<Landscape> landscapes;
  for (const double s : {0.25, 0.5, 1.0, 1.5}) {
    // std::to_string prints six decimals, such as 0.250000, so substr(0, 4) keeps "0.25", and 1.0
    // shows as "1.00".
    Landscape zipf{"Zipf s = " + std::to_string(s).substr(0, 4), std::vector<double>(1000)};
    // Optimum i + 1 has weight (i + 1)^-s; for s = 1 the weights are 1, 1/2, 1/3 and so on.
    for (int i = 0; i < 1000; ++i) zipf.weights[static_cast<size_t>(i)] = std::pow(i + 1.0, -s);
    landscapes.push_back(zipf);
  }
  for (const double q : {0.999, 0.998, 0.995, 0.99}) {
    Landscape geometric{"geometric q = " + std::to_string(q).substr(0, 5),
                        std::vector<double>(1000)};
    // For q = 0.99, the last optimum has weight 0.99^999, about 4.4e-5.
    for (int i = 0; i < 1000; ++i) geometric.weights[static_cast<size_t>(i)] = std::pow(q, i);
    landscapes.push_back(geometric);
  }
  for (const double sigma : {0.25, 0.5, 1.0}) {
    Landscape lognormal{"log-normal sigma = " + std::to_string(sigma).substr(0, 4),
                        std::vector<double>(1000)};
    // Every sigma starts from seed 77, so the three log-normal landscapes share the same Z values
    // and differ only in their spread.
    TestRandom random(77);
    for (int i = 0; i < 1000; ++i) {
      // Box-Muller.
      const double z =
          std::sqrt(-2 * std::log(1 - random.Unit())) * std::cos(6.283185307179586 * random.Unit());
      // Raising e to sigma z gives the log-normal weight named in the header.
      lognormal.weights[static_cast<size_t>(i)] = std::exp(sigma * z);
    }
    landscapes.push_back(lognormal);
  }
  for (const Landscape& landscape : landscapes) {
    // Every power landscape keeps n = 3000 restarts on its 1000 weights.
    const Rates rates = Simulate(landscape.weights, 3000, files / 2, seed);
    seed += static_cast<uint64_t>(files);
    std::printf("  %-24s mean k %7.1f   power %.4f\n", landscape.name.c_str(), rates.mean_k,
                rates.below_5);
  }

  std::printf("\nCost of one p-value (best of 5):\n");
  struct CostCase {
    const char* name;
    int32_t optima, restarts;
  };
  // An optima value of 0 marks the exact case, whose records are built by hand rather than
  // simulated.
  const CostCase costs[] = {
      {"exact, n - k = 30", 0, 0},
      {"M = 1000, n = 30000", 1000, 30000},
      {"M = 20000, n = 30000", 20000, 30000},
      {"M = 50, n = 30000", 50, 30000},
  };
  for (const CostCase& c : costs) {
    std::vector<FrequencyClasses> records;
    for (int i = 0; i < 100; ++i) {
      if (c.optima == 0) {
        // 30 doubletons and k - 30 singletons: the most patterns.
        records.push_back(ClassesOf(1030, {{1, 970}, {2, 30}}));
      } else {
        // Each of the 100 records gets its own seed, counting up from 424242.
        records.push_back(SimulateClasses(std::vector<double>(static_cast<size_t>(c.optima), 1.0),
                                          c.restarts, 424242 + static_cast<uint64_t>(i)));
      }
    }
    // CostOf returns seconds per p-value, and multiplying by 1e6 prints microseconds.
    std::printf("  %-28s %8.2f us\n", c.name, CostOf(records) * 1e6);
  }
  // 10^9 restarts on 10^9 optima: f[c] near M e^-1 / c!, the same cost.
  const FrequencyClasses large = test::BillionEqualBasins();
  // The same large record is timed 100 times over.
  std::printf("  %-28s %8.2f us\n", "M = n = 10^9",
              CostOf(std::vector<FrequencyClasses>(100, large)) * 1e6);
  return 0;
}

}  // namespace
}  // namespace frq

int main(int argc, char** argv) { return frq::Main(argc, argv); }
