// The census search (bounded approximations deciding most comparisons,
// logarithms of whole numbers from a window) against the straightforward
// reference, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

#include "estimators/estimate.h"
#include "estimators/ext_math.h"
#include "estimators/integer_log.h"
#include "estimators/schnabel.h"
#include "testing/landscapes.h"
#include "testing/reference_estimators.h"
#include "testing/sweeps.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

constexpr long double Tol = SearchTolerance;

testing::AssertionResult SameSearch(int32_t K, int32_t N) {
  const auto lo = static_cast<long double>(K);
  const long double fast = SchnabelSearch(K, N, Tol, lo);
  const long double straight = reference::SchnabelSearch(K, N, Tol, lo);
  if (SameBits(fast, straight)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "K = " << K << ", N = " << N << ": " << std::hexfloat << fast << " vs " << straight;
}

// Every pair up to N = 60: the tie rule's cases (K = 10, N = 20), the
// reversed interval (N >= 10 K), and K = N from 2 up, where the search runs
// to the ceiling and its last steps hinge on the last bits of the sums.
TEST(CensusFastPath, EveryPairUpToSixty) {
  for (int32_t N = 1; N <= 60; ++N) {
    for (int32_t K = 1; K <= N; ++K) ASSERT_TRUE(SameSearch(K, N));
  }
}

// Every K (or every stride-th) for restart counts up to the largest, and
// every K whose search takes the ceiling path (K >= 29989 for N = 30000).
struct RestartSweep {
  int32_t N, stride, sanitized_stride, ceiling_from;
};

class CensusSweep : public testing::TestWithParam<RestartSweep> {};

TEST_P(CensusSweep, EveryKMatches) {
  const RestartSweep& s = GetParam();
  const int32_t stride = FullSweeps ? s.stride : s.sanitized_stride;
  for (int32_t K = 2; K < s.ceiling_from; K += stride) ASSERT_TRUE(SameSearch(K, s.N));
  for (int32_t K = s.ceiling_from; K <= s.N; ++K) ASSERT_TRUE(SameSearch(K, s.N));
}

INSTANTIATE_TEST_SUITE_P(RestartCounts, CensusSweep,
                         testing::Values(RestartSweep{200, 1, 1, 200},
                                         RestartSweep{1000, 1, 7, 1000},
                                         RestartSweep{2601, 1, 37, 2600},
                                         RestartSweep{10000, 7, 301, 9997},
                                         RestartSweep{30000, 29, 997, 29989}),
                         [](const testing::TestParamInfo<RestartSweep>& info) {
                           std::string name = "N";
                           name += std::to_string(info.param.N);
                           return name;
                         });

TEST(CensusFastPath, RandomPairs) {
  TestRandom random(3);
  const int cases = FullSweeps ? 4000 : 400;
  for (int i = 0; i < cases; ++i) {
    auto N = static_cast<int32_t>(random.Between(1, i % 8 == 0 ? 30000 : 3000));
    auto K = static_cast<int32_t>(random.Between(1, N));
    if (i % 8 == 0) K = std::min<int32_t>(K, 3000);  // keeps the reference's cost down
    // Every tenth pair on or near the ceiling path, where few restarts repeat.
    if (i % 10 == 1) {
      N = static_cast<int32_t>(random.Between(2, 3000));
      K = N - static_cast<int32_t>(random.Between(0, std::min(N - 1, 3)));
    }
    EstimateFlags fast;
    EstimateFlags straight;
    ASSERT_EQ(SchnabelEstimate(K, N, fast), reference::SchnabelEstimate(K, N, straight))
        << "K = " << K << ", N = " << N;
    ASSERT_EQ(fast.overflow, straight.overflow) << "K = " << K << ", N = " << N;
  }
}

TEST(CensusFastPath, ObjectiveMatchesOneLogarithmPerTerm) {
  TestRandom random(1);
  for (int i = 0; i < 3000; ++i) {
    const auto K = static_cast<int32_t>(random.Between(1, i % 10 == 0 ? 30000 : 300));
    const auto N = static_cast<int32_t>(random.Between(1, 30000));
    // Near K, far above it, and near the ceiling.
    long double x = K + static_cast<long double>(random.Unit()) * 5000;
    if (i % 3 == 1) x = static_cast<long double>(random.Between(1 << 20, 1 << 26));
    if (i % 3 == 2) x = static_cast<long double>(random.Between(1073700000, 1073741823));
    SCOPED_TRACE(testing::Message()
                 << "K = " << K << ", N = " << N << ", x = " << std::hexfloat << x);
    ASSERT_TRUE(SameBits(SchnabelObjective(K, N, x), reference::SchnabelObjective(K, N, x)));
  }
}

long double PlainSum(int64_t first, int64_t last) {
  return reference::PlainLogSum(last - first + 1, [first](int64_t i) { return first - 1 + i; });
}

// The window of logarithms grows at either end, wraps around its slots,
// is replaced by a distant run, and is bypassed by runs it cannot hold.
TEST(IntegerLog, SumsRunUpwardFromZeroWhateverTheWindowHolds) {
  struct LogRun {
    int64_t first, last;
  };
  const LogRun runs[] = {
      {5, 4},  // empty
      {1, 1},
      {1, 30000},
      {2, 30001},
      {1, 65535},
      {2, 65537},
      {1, 5},  // one more than the window holds: replaced, twice
      {100, 65635},
      {65000, 70000},
      {60000, 66000},  // joins below
      {1073711824, 1073741823},
      {1073711800, 1073741830},          // replaced, then grown
      {1073741823 - 65535, 1073741823},  // the whole window
      {1, 70000},                        // more than the window holds
      {-3, 2},                           // arguments below 1: the plain sum, minus infinity and NaN
  };
  for (const LogRun& run : runs) {
    SCOPED_TRACE(testing::Message() << run.first << " .. " << run.last);
    const long double expected = PlainSum(run.first, run.last);
    EXPECT_TRUE(SameBits(SumOfIntegerLogs(run.first, run.last), expected))
        << std::hexfloat << SumOfIntegerLogs(run.first, run.last) << " vs " << expected;
    EXPECT_TRUE(SameBits(IntegerLog(run.last), Ln(static_cast<long double>(run.last))));
  }
}

}  // namespace
}  // namespace frq
