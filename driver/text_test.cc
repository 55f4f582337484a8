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
  const Case cases[] = {{0, "0"},         {7, "7"},
                        {-1, "-1"},       {-2, "-2"},
                        {1073741819, "1073741819"}, {INT32_MAX, "2147483647"},
                        {INT32_MIN, "-2147483648"}, {INT64_MIN, "-9223372036854775808"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Decimal(c.value), c.text);
  }
}

TEST(PrintableName, EscapesControlBytesAndNothingElse) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    const char* shown;
  };
  const Case cases[] = {
      {"plain-name.frq", "plain-name.frq"},
      // Spaces, semicolons, backslashes and bytes from 128 up stay as they are.
      {"a b;c\\x41\xc3\xa9.frq", "a b;c\\x41\xc3\xa9.frq"},
      {"a\r\nb.frq", "a\\r\\nb.frq"},
      {"\t.frq", "\\t.frq"},
      {"\x1b[2J.frq", "\\e[2J.frq"},
      {"a\0b"s, "a\\x00b"},
      {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
      {"\x20\x7e\x80", "\x20\x7e\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(PrintableName(c.name), c.shown);
  }
}

}  // namespace
}  // namespace frq
