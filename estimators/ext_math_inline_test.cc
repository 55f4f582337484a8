// The inline logarithm stands in for Ln in the searches' sums only because
// it gives the same bits on this machine: checked here on every whole number
// up to 2^20 and on non-integers spread over the arguments the searches use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>

#include "estimators/ext_math.h"
#include "testing/landscapes.h"
#include "testing/sweeps.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

TEST(LnFromTwo, GivesLnsBitsOnEveryWholeNumberUpTo2To20) {
  for (int64_t c = 2; c <= int64_t{1} << 20; ++c) {
    const auto x = static_cast<long double>(c);
    ASSERT_TRUE(SameBits(LnFromTwo(x), Ln(x))) << c;
  }
}

TEST(LnFromTwo, GivesLnsBitsOnNonIntegersFromTwoTo2To40) {
  // Near 2 and at binade edges, then spread evenly in the exponent.
  const long double edges[] = {2,
                               std::nextafter(2.0L, 3.0L),
                               2.5L,
                               3,
                               0x1p31L - 0.5L,
                               std::nextafter(0x1p20L, 0.0L),
                               1073741823.75L,
                               4.5e8L + 0.1L};
  for (const long double x : edges) {
    EXPECT_TRUE(SameBits(LnFromTwo(x), Ln(x))) << std::hexfloat << x;
  }
  TestRandom random(7);
  for (int i = 0; i < 2000000; ++i) {
    // All 64 bits of the significand random.
    const long double significand = 1 + static_cast<long double>(random.Next() >> 1) * 0x1p-63L;
    const long double x = std::ldexp(significand, static_cast<int>(random.Between(1, 40)));
    ASSERT_TRUE(SameBits(LnFromTwo(x), Ln(x))) << std::hexfloat << x;
  }
}

}  // namespace
}  // namespace frq
