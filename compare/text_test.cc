#include "compare/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "testing/landscapes.h"

namespace frq {
namespace {

TEST(CsvField, QuotesOnlyWhatRfc4180Needs) {
  struct Case {
    std::string text, field;
  };
  const Case cases[] = {
      {"plain.frq", "plain.frq"},
      {"", ""},
      {"a b;c\td.frq", "a b;c\td.frq"},  // spaces, semicolons and tabs stay bare
      {"a,b.frq", "\"a,b.frq\""},
      {"say \"hi\".frq", "\"say \"\"hi\"\".frq\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak.frq", "\"line\nbreak.frq\""},
      {"cr\r.frq", "\"cr\r.frq\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvField(c.text), c.field);
  }
}

TEST(RealField, ShortestFormThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {6.49, "6.49"},
      {450000000.5, "450000000.5"},
      {1e21, "1e+21"},
      {2.5e-5, "2.5e-05"},
      {0.0, "0"},
      {-0.0, "0"},
      {-1.5, "-1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RealField(c.value), c.text);
  }
  // Any double, bit patterns drawn at random: the text reads back to it.
  TestRandom random(3);
  for (int i = 0; i < 10000; ++i) {
    const uint64_t bits = random.Next();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = RealField(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

TEST(RealField, NoValueIsAnEmptyField) {
  EXPECT_EQ(RealField(std::nullopt), "");
  EXPECT_EQ(RealField(std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_EQ(RealField(std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(RealField(-std::numeric_limits<double>::infinity()), "");
}

TEST(IntegerField, PlainDecimalBeyond32Bits) {
  EXPECT_EQ(IntegerField(7885974681), "7885974681");
  EXPECT_EQ(IntegerField(-1), "-1");
  EXPECT_EQ(IntegerField(0), "0");
  EXPECT_EQ(IntegerField(std::nullopt), "");
}

TEST(TerminalSafe, WritesControlBytesAndBackslashesAsEscapes) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"plain name.frq", "plain name.frq"},
      {"two\nlines.frq", "two\\x0alines.frq"},
      {"\x1b[31mred.frq", "\\x1b[31mred.frq"},
      {std::string("nul\0.frq", 8), "nul\\x00.frq"},
      {"del\x7f.frq", "del\\x7f.frq"},
      {"back\\slash.frq", "back\\\\slash.frq"},
      {"caf\xc3\xa9.frq", "caf\xc3\xa9.frq"},  // UTF-8 passes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(TerminalSafe(c.name), c.shown);
  }
}

}  // namespace
}  // namespace frq
