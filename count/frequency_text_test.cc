#include "count/frequency_text.h"

#include <gtest/gtest.h>

#include <string>

#include "input/frequency_file.h"

namespace frq {
namespace {

TEST(FrequencyFileText, WritesRestartsThenClassesInAscendingOrder) {
  IdentifierTable table;
  EXPECT_EQ(FrequencyFileText(table), "0\r\n");
  // Multiplicities 1, 2, 10 and 100: ordered as numbers, not as text.
  for (int i = 0; i < 100; ++i) table.Add("hundred");
  for (int i = 0; i < 10; ++i) table.Add("ten");
  table.Add("two");
  table.Add("two");
  table.Add("once");
  table.Add("also once");
  EXPECT_EQ(FrequencyFileText(table), "114\r\n1 2\r\n2 1\r\n10 1\r\n100 1\r\n");
}

// What frq-estimate and frq-compare read back is what was counted.
TEST(FrequencyFileText, ReadsBackThroughTheReader) {
  IdentifierTable table;
  for (int optimum = 0; optimum < 40; ++optimum) {
    for (int visit = 0; visit <= optimum % 4; ++visit) table.Add(std::to_string(optimum));
  }
  const std::string text = FrequencyFileText(table);
  StringSource source(text, 3);
  FrequencyTable read;
  ASSERT_TRUE(ReadFrequencyFile(source, read).valid) << text;
  // 10 optima at each multiplicity 1 to 4: n = 10 * (1 + 2 + 3 + 4), k = 40.
  EXPECT_EQ(read.n, 100);
  EXPECT_EQ(read.k, 40);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(read.f[c], 10) << c;
}

}  // namespace
}  // namespace frq
