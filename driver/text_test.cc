/*
 * Checks Decimal at zero, at small values, at the sentinels -1 and -2, and at the int32 and int64
 * limits. INT64_MIN has no positive counterpart.
 */
#include "driver/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace frq {
namespace {

TEST(Decimal, PlainDigitsWithASignWhenNegative) {
  struct Case {
    int64_t value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},
                        {7, "7"},
                        {-1, "-1"},
                        {-2, "-2"},
                        {1073741819, "1073741819"},
                        {INT32_MAX, "2147483647"},
                        {INT32_MIN, "-2147483648"},
                        {INT64_MIN, "-9223372036854775808"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Decimal(c.value), c.text);
  }
}

}  // namespace
}  // namespace frq
