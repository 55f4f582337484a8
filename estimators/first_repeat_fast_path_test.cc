// The first-repeat search (bounded approximations deciding most comparisons
// of its three phases, the inline logarithm in its sums) against the
// straightforward reference, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "estimators/estimate.h"
#include "estimators/plugin.h"
#include "testing/landscapes.h"
#include "testing/reference_estimators.h"
#include "testing/sweeps.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

testing::AssertionResult SameSearch(int32_t a) {
  const long double fast = FirstRepeatSearch(a);
  const long double straight = reference::FirstRepeatSearch(a);
  if (SameBits(fast, straight)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "a = " << a << ": " << std::hexfloat << fast << " vs " << straight;
}

// Small a end in the shrinking phase or take their bracket from the
// expanding phase's first steps, where the probes lie within 32 of a and no
// approximation exists; from a = 34 on the approximations decide.
TEST(FirstRepeatFastPath, EveryDrawUpTo3000) {
  const int32_t stride = FullSweeps ? 1 : 23;
  for (int32_t a = 2; a <= 100; ++a) ASSERT_TRUE(SameSearch(a));
  for (int32_t a = 101; a <= 3000; a += stride) ASSERT_TRUE(SameSearch(a));
}

// Large a: the last passes compare values closer than the sums' rounding,
// where only the sums as added decide. a = 30001 is the largest a table
// consistent with its restarts can give.
TEST(FirstRepeatFastPath, SamplesUpToTheLargest) {
  for (const int32_t a : {3001, 4097, 20001, 29999, 30001}) ASSERT_TRUE(SameSearch(a));
  TestRandom random(17);
  for (int i = 0; i < (FullSweeps ? 12 : 2); ++i) {
    ASSERT_TRUE(SameSearch(static_cast<int32_t>(random.Between(3001, 30001))));
  }
}

TEST(FirstRepeatFastPath, EstimatesAndGuardsMatch) {
  for (const int32_t a : {-5, 0, 1, 2, 3, 30001, 30002}) {
    EstimateFlags fast;
    EstimateFlags straight;
    EXPECT_EQ(FirstRepeatEstimate(a, fast), reference::FirstRepeatEstimate(a, straight))
        << "a = " << a;
    EXPECT_EQ(fast.overflow, straight.overflow) << "a = " << a;
  }
}

}  // namespace
}  // namespace frq
