#include "system/printable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace frq {
namespace {

TEST(PrintableName, EscapesControlsAndBrokenUtf8AndNothingElse) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    const char* shown;
  };
  const Case cases[] = {
      {"plain-name.frq", "plain-name.frq"},
      // Spaces, semicolons, backslashes and printable UTF-8 stay as they are:
      // e acute (C3 A9), a CJK character (E6 BC A2), U+00A0 (C2 A0, the first
      // after the C1 block), an emoji of four bytes (F0 9F 98 80).
      {"a b;c\\x41\xc3\xa9.frq", "a b;c\\x41\xc3\xa9.frq"},
      {"\xe6\xbc\xa2\xc2\xa0\xf0\x9f\x98\x80", "\xe6\xbc\xa2\xc2\xa0\xf0\x9f\x98\x80"},
      // C1 controls in UTF-8: U+0080, U+009B (the 8-bit CSI), U+009F.
      {"\xc2\x80\xc2\x9b"
       "2J\xc2\x9f",
       "\\xC2\\x80\\xC2\\x9B2J\\xC2\\x9F"},
      // Not UTF-8: a stray continuation byte, a lead byte cut short, an
      // overlong slash (C0 AF), a surrogate (ED A0 80), beyond U+10FFFF (F4 90).
      {"\x80x\xc3", "\\x80x\\xC3"},
      {"\xc0\xaf\xed\xa0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a\r\nb.frq", "a\\r\\nb.frq"},
      {"\t.frq", "\\t.frq"},
      {"\x1b[2J.frq", "\\e[2J.frq"},
      {"a\0b"s, "a\\x00b"},
      {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
      {"\x20\x7e", "\x20\x7e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(PrintableName(c.name), c.shown);
  }
}

}  // namespace
}  // namespace frq
