#include "system/printable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace frq {
namespace {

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
