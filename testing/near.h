// Closeness of extended values in tests: GoogleTest's EXPECT_NEAR works in
// double and prints six digits; this keeps the extended value and prints
// it in hexadecimal.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ios>

namespace frq::test {

inline ::testing::AssertionResult IsNear(long double actual, long double expected,
                                         long double tolerance) {
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hexfloat << actual << " is not within " << tolerance << " of " << expected;
}

}  // namespace frq::test
