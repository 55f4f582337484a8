// Whole frequency files through the reader and the three estimators in the
// report's order, one random state carried from file to file as in a run:
// the tool's estimators against the straightforward reference, every
// estimate, mark and bootstrap bit, and the state after each file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "estimators/random_source.h"
#include "input/frequency_file.h"
#include "input/frequency_table.h"
#include "testing/landscapes.h"
#include "testing/report_order.h"
#include "testing/sweeps.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

std::string Simulated(int32_t n, int32_t optima, double skew, uint64_t seed) {
  auto table = std::make_unique<FrequencyTable>();
  SimulateRestarts(n, optima, skew, seed, *table);
  return FrequencyFileText(*table);
}

void ExpectSameEstimates(const test::TableEstimates& fast, const test::TableEstimates& straight) {
  EXPECT_EQ(fast.S, straight.S);
  EXPECT_EQ(fast.census.overflow, straight.census.overflow);
  EXPECT_EQ(fast.bootstrapped, straight.bootstrapped);
  EXPECT_EQ(fast.bootstrap_flags.overflow, straight.bootstrap_flags.overflow);
  EXPECT_EQ(fast.bootstrap_flags.inconsistent, straight.bootstrap_flags.inconsistent);
  if (straight.bootstrapped && !straight.bootstrap_flags.overflow &&
      !straight.bootstrap_flags.inconsistent) {
    EXPECT_TRUE(SameBits(fast.bootstrap, straight.bootstrap))
        << fast.bootstrap << " vs " << straight.bootstrap;
  }
  EXPECT_EQ(fast.P, straight.P);
  EXPECT_EQ(fast.plugin.overflow, straight.plugin.overflow);
}

TEST(FastPaths, WholeFilesInARun) {
  std::vector<std::string> files = {
      Simulated(50, 20, 0.0, 1),
      Simulated(1000, 700, 0.5, 2),
      Simulated(3000, 60, 1.0, 3),
      Simulated(3000, 50000, 0.0, 5),  // nearly every restart a new optimum
      "3000\r\n1 2998\r\n2 1\r\n",     // the census on its ceiling path
      "3\r\n1 1\r\n2 1\r\n",           // the bootstrap's worked example
      "10\r\n2 1\r\n2 1\r\n6 1\r\n",   // a class listed twice: inconsistent
      "25\r\n1 25\r\n",                // census overflow: no bootstrap
      "30000\r\n1 30000\r\n",          // the largest first repeat
      "2\r\n1 30000\r\n",              // counts far beyond n
  };
  if (FullSweeps) {
    files.push_back(Simulated(5000, 4000, 0.3, 4));
    files.push_back(Simulated(20059, 15000, 0.2, 6));  // replicates that meet the redraw state
  }
  RandomState fast_state;
  RandomState straight_state;
  auto table = std::make_unique<FrequencyTable>();
  for (const std::string& text : files) {
    SCOPED_TRACE(text.substr(0, text.find("\r\n")) + " restarts, file of " +
                 std::to_string(text.size()) + " bytes");
    StringSource source(text);
    ASSERT_TRUE(ReadFrequencyFile(source, *table).valid);
    const test::TableEstimates fast = test::RecordInReportOrder(*table, fast_state);
    const test::TableEstimates straight =
        test::RecordInReportOrder(*table, straight_state, test::ReferenceEstimators);
    ExpectSameEstimates(fast, straight);
    ASSERT_EQ(fast_state.value, straight_state.value);
  }
}

}  // namespace
}  // namespace frq
