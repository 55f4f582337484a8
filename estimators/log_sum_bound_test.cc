#include "estimators/log_sum_bound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>
#include <optional>

#include "estimators/certified_order.h"
#include "estimators/ext_math.h"
#include "testing/landscapes.h"
#include "testing/reference_estimators.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

// ln z0 + ... + ln (z0 + count - 1) with Neumaier's compensated summation:
// within a few units of the logarithms' own errors of the exact sum, far
// closer than a running sum gets (and independent of the approximation).
struct CompensatedSum {
  long double value;
  long double error;  // what this sum itself may miss by: 4 ulp per term
};

CompensatedSum SumCompensated(long double z0, int32_t count) {
  long double sum = 0;
  long double carry = 0;
  long double largest = 0;
  for (int32_t j = 0; j < count; ++j) {
    const long double term = Ln(z0 + static_cast<long double>(j));
    const long double next = sum + term;
    carry += std::fabs(sum) >= std::fabs(term) ? (sum - next) + term : (term - next) + sum;
    sum = next;
    largest = term;
  }
  return {sum + carry, 8 * UnitRoundoff * largest * count + 4 * UnitRoundoff * std::fabs(sum)};
}

long double RunningSum(long double z0, int32_t count) {
  return reference::PlainLogSum(count,
                                [z0](int64_t i) { return z0 + static_cast<long double>(i - 1); });
}

struct LogRun {
  long double z0;
  int32_t count;
};

void ExpectWithinBounds(const LogRun& run) {
  const long double top = run.z0 + static_cast<long double>(run.count - 1);
  SCOPED_TRACE(testing::Message() << std::hexfloat << "z0 = " << run.z0
                                  << ", count = " << run.count);
  ASSERT_TRUE(LogRunApproximable(run.z0, top));
  const long double ln_top = Ln(top);
  const BoundedValue approx = LogRunApproximation(run.z0, top, run.count, ln_top);
  const CompensatedSum exact = SumCompensated(run.z0, run.count);
  EXPECT_LE(std::fabs(approx.value - exact.value), approx.bound + exact.error)
      << approx.value << " vs " << exact.value;
  // The bound is not vacuous: a small share of the sum.
  EXPECT_LT(approx.bound, 1e-12L * (exact.value + 1));
  EXPECT_LE(std::fabs(RunningSum(run.z0, run.count) - exact.value),
            RunningLogSumError(run.count, ln_top) + exact.error);
}

TEST(LogRunApproximation, LiesWithinItsBoundOfTheSum) {
  // Both forms (z0 from the table below 32, and the series at z0), their
  // edge at 31 / 32, single terms, runs far above their count (the ceiling
  // search) and long runs from 1.
  const LogRun runs[] = {{1, 32},
                         {1, 30000},
                         {2, 31},
                         {31, 2},
                         {31, 30000},
                         {32, 1},
                         {32, 2},
                         {33, 29999},
                         {1e9L, 1},
                         {1073741000, 30000},
                         {4.5e8L + 0.375L, 29999},
                         {2.5L + 32, 40},
                         {12345.0625L, 3000}};
  for (const LogRun& run : runs) ExpectWithinBounds(run);
  TestRandom random(11);
  for (int i = 0; i < 300; ++i) {
    const auto count = static_cast<int32_t>(random.Between(1, i % 10 == 0 ? 30000 : 500));
    long double z0 = static_cast<long double>(random.Between(1, 31));
    if (i % 3 == 1) z0 = static_cast<long double>(random.Between(32, 1 << 30));
    if (i % 3 == 2) z0 = 32 + static_cast<long double>(random.Unit()) * 1e6L;
    if (z0 + static_cast<long double>(count - 1) < 32) z0 = 32;
    ExpectWithinBounds({z0, count});
  }
}

TEST(LogRunApproximation, NeedsThirtyTwoOrAWholeStart) {
  EXPECT_TRUE(LogRunApproximable(1, 32));
  EXPECT_FALSE(LogRunApproximable(1, 31));
  EXPECT_FALSE(LogRunApproximable(0, 40));
  EXPECT_FALSE(LogRunApproximable(2.5L, 40));
  EXPECT_TRUE(LogRunApproximable(32.5L, 40));
}

// Keys 0 .. 5 with their approximations (none for 3 and 5) and values; the
// order's two functions count their calls.
struct Counted {
  int approximations = 0;
  int values = 0;
};

const std::optional<BoundedValue> Approximations[] = {
    BoundedValue{1.0L, 0.1L}, BoundedValue{1.0L, 0.1L},
    BoundedValue{5.0L, 0.1L}, std::nullopt,
    BoundedValue{1.0L, 0.1L}, std::nullopt};
const long double Values[] = {1.0L, 1.0L + 0x1p-60L, 5.0L, NAN, 1.0L, 1.0L};

TEST(CertifiedOrder, ComputesOnlyWhatTheBoundsLeaveOpen) {
  struct Case {
    const char* what;
    int a, b;
    bool less, at_most;
    int values;
  };
  const Case cases[] = {
      {"apart", 0, 2, true, true, 0},
      {"apart, reversed", 2, 0, false, false, 0},
      {"same key", 0, 0, false, true, 0},
      {"overlapping", 1, 0, false, false, 2},
      {"overlapping, other way", 0, 1, true, true, 2},
      // Equal values at different keys: a tie, which ends the first-repeat
      // search's expanding phase.
      {"tie", 0, 4, false, true, 2},
      {"no approximation", 5, 2, true, true, 2},
      // An undefined value is neither below nor at most anything, itself
      // included.
      {"undefined", 3, 3, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Counted counted;
    const auto approximate = [&counted](int key) {
      ++counted.approximations;
      return Approximations[key];
    };
    const auto exact = [&counted](int key) {
      ++counted.values;
      return Values[key];
    };
    CertifiedOrder<int, decltype(approximate), decltype(exact)> order(approximate, exact);
    EXPECT_EQ(order(c.a, c.b), c.less);
    EXPECT_EQ(order.AtMost(c.a, c.b), c.at_most);
    // Each key is approximated and computed at most once, however often it
    // is compared.
    EXPECT_EQ(counted.approximations, c.a == c.b ? 1 : 2);
    EXPECT_EQ(counted.values, c.values);
    EXPECT_EQ(order.computed(), c.values);
  }
}

}  // namespace
}  // namespace frq
