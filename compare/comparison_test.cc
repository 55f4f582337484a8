#include "compare/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/fields.h"
#include "testing/landscapes.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

TEST(CsvHeader, NamesTheColumnsInOrder) {
  EXPECT_EQ(CsvHeader(),
            "file,n,k,f1,f2,coverage,schnabel,schnabel_low,schnabel_high,plugin,chao1,chao1_se,"
            "chao1_low,chao1_high,ace,jack1,jack1_se,jack2,more_restarts_c99,more_restarts_g90\n");
}

TEST(CsvRow, EveryValueInItsColumn) {
  // n = 10, f1 = 4, f2 = 3. Census (7, 10) and the plug-in's one class
  // (7 optima, 10 visits) are both 12, a known answer of the census; the
  // interval [7, 39] from mpmath (see census_interval_test.cc); the rest
  // from vegan and exact rationals (see richness_test.cc); the extra
  // restarts from mpmath (testing/sampling_curve_reference.py): every column
  // holds a value no neighbour holds.
  const std::unique_ptr<FrequencyTable> table = TableOf(10, {{1, 4}, {2, 3}});
  const std::string line = CsvRow("t.frq", CompareEstimates(*table));
  ASSERT_EQ(line.back(), '\n');
  const std::vector<std::string> fields = CsvFields(line);
  ASSERT_EQ(fields.size(), 20u) << line;
  const std::vector<std::string> exact(fields.begin(), fields.begin() + 5);
  EXPECT_EQ(exact, (std::vector<std::string>{"t.frq", "10", "7", "4", "3"}));
  EXPECT_EQ(fields[6], "12");
  EXPECT_EQ(fields[7], "7");
  EXPECT_EQ(fields[8], "39");
  EXPECT_EQ(fields[9], "12");
  EXPECT_EQ(fields[18], "23");
  EXPECT_EQ(fields[19], "7");
  const std::pair<int, double> reals[] = {
      {5, 0.65714285714285714286},
      {10, 9.4},
      {11, 3.1749015732775087},
      {12, 7.3342495619362327548},
      {13, 24.23263290648344224},
      {14, 11.666666666666667},
      {15, 10.6},
      {16, 1.8},
      {17, 11.666666666666667},
  };
  for (const auto& [column, value] : reals) {
    EXPECT_NEAR(std::strtod(fields[column].c_str(), nullptr), value, 1e-14 * value)
        << "column " << column << " of " << line;
  }
}

TEST(CsvRow, OverflowsAndMissingValuesAreNa) {
  struct Case {
    const char* name;
    int32_t n;
    std::initializer_list<std::pair<int32_t, int32_t>> counts;
    std::vector<int> undefined;  // the columns without a value
  };
  const Case cases[] = {
      // k = n = 25: the census overflows and the likelihood has no maximiser;
      // every rare optimum is a singleton, so ACE has none either, and with
      // no optimum found twice the coverage cannot grow.
      {"25 singletons", 25, {{1, 25}}, {6, 7, 8, 14, 18}},
      // 40000 singletons claimed in 10 restarts: the plug-in's first-repeat
      // draw lies beyond any table and overflows; so does the census (k > n).
      {"singletons beyond n", 10, {{1, 40000}}, {6, 7, 8, 9, 14, 18}},
      // A consistent table has every value.
      {"one optimum", 5, {{5, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<FrequencyTable> table = TableOf(c.n, c.counts);
    const std::vector<std::string> fields = CsvFields(CsvRow("x", CompareEstimates(*table)));
    ASSERT_EQ(fields.size(), 20u);
    for (size_t column = 0; column < fields.size(); ++column) {
      const bool expect_na = std::find(c.undefined.begin(), c.undefined.end(),
                                       static_cast<int>(column)) != c.undefined.end();
      EXPECT_EQ(fields[column] == "NA", expect_na) << "column " << column;
    }
  }
}

TEST(CsvRow, QuotesTheFileName) {
  const std::unique_ptr<FrequencyTable> table = TableOf(5, {{5, 1}});
  const std::string line = CsvRow("a,\"b\"\n.frq", CompareEstimates(*table));
  EXPECT_EQ(line.rfind("\"a,\"\"b\"\"\n.frq\",5,1,", 0), 0u) << line;
}

}  // namespace
}  // namespace frq
