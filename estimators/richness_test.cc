#include "estimators/richness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "testing/landscapes.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

constexpr double None = std::numeric_limits<double>::quiet_NaN();

struct Expected {
  double coverage, chao1, chao1_se, chao1_low, chao1_high, ace, jack1, jack1_se, jack2;
};

void ExpectEstimates(const RichnessEstimates& actual, const Expected& expected) {
  const std::pair<const char*, std::pair<std::optional<double>, double>> columns[] = {
      {"coverage", {actual.coverage, expected.coverage}},
      {"chao1", {actual.chao1, expected.chao1}},
      {"chao1_se", {actual.chao1_se, expected.chao1_se}},
      {"chao1_low", {actual.chao1_low, expected.chao1_low}},
      {"chao1_high", {actual.chao1_high, expected.chao1_high}},
      {"ace", {actual.ace, expected.ace}},
      {"jack1", {actual.jack1, expected.jack1}},
      {"jack1_se", {actual.jack1_se, expected.jack1_se}},
      {"jack2", {actual.jack2, expected.jack2}},
  };
  for (const auto& [name, values] : columns) {
    const auto& [value, want] = values;
    if (std::isnan(want)) {
      EXPECT_FALSE(value) << name << " = " << *value << ", expected none";
      continue;
    }
    ASSERT_TRUE(value) << name << " missing";
    EXPECT_NEAR(*value, want, 1e-14 * std::fabs(want)) << name;
  }
}

struct Case {
  const char* name;
  int32_t n;
  std::initializer_list<std::pair<int32_t, int32_t>> counts;  // (multiplicity, count)
  Expected expected;
};

template <size_t N>
void ExpectCases(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TableOf fills the entries above n with nonzero garbage: none may count.
    const std::unique_ptr<FrequencyTable> table = TableOf(c.n, c.counts);
    ExpectEstimates(EstimateRichness(*table), c.expected);
  }
}

// Known answers. chao1, chao1_se, jack1, jack1_se and jack2 from R vegan
// 2.6-4 specpool(x) on the n x k matrix in which row r holds a 1 in the
// column of the optimum restart r reached; ace from estimateR(abundances)
// ["S.ACE"]; printed with 17 digits. coverage and the chao1 interval from
// the stated formulas in exact rationals (Python fractions), the logarithm,
// root and exponential of the interval by mpmath at 40 digits. R gives NaN
// for ACE where every rare optimum is a singleton: no value here.
TEST(EstimateRichness, MatchesVegan) {
  const Case cases[] = {
      {"small-landscape example",
       50,
       {{1, 1}, {2, 1}, {4, 1}, {5, 1}, {13, 1}, {25, 1}},
       {0.98078431372549019608, 6.49, 1.3001922934704697, 6.0289212402053728117,
        14.301856984521558849, 6.4988730277986484, 6.98, 0.98, 6.9995918367346937}},
      {"singletons and doubletons",
       10,
       {{1, 4}, {2, 3}},
       {0.65714285714285714286, 9.4, 3.1749015732775083, 7.3342495619362327548,
        24.23263290648344224, 11.666666666666668, 10.6, 1.8, 11.666666666666668}},
      {"no doubleton",
       12,
       {{1, 5}, {3, 1}, {4, 1}},
       {0.58333333333333333333, 16.166666666666664, 9.2802774881860053, 8.766928651965600395,
        54.555840856563165811, 17.45454545454546, 11.583333333333332, 2.049728979374807, 15.75}},
      {"singletons only",
       7,
       {{1, 7}},
       {0, 25, 14.752820553565826, 11.416524272265855371, 80.360855737757535529, None, 13,
        2.2677868380553634, 18}},
      {"one restart", 1, {{1, 1}}, {0, 1, 0, 1, 1, None, 1, 0, 1}},
      {"no singleton", 30, {{2, 3}, {4, 6}}, {1, 9, 0, 9, 9, 9, 9, 0, 6.296551724137931}},
      {"abundant optima",
       34,
       {{1, 3}, {2, 2}, {12, 1}, {15, 1}},
       {0.91519131924614505997, 9.1838235294117645, 3.3056234525478856, 7.2571315426336602517,
        25.547258569544907148, 10.75, 9.9117647058823533, 1.6811081367580278, 10.909982174688057}},
      {"one singleton, no doubleton",
       8,
       {{1, 1}, {7, 1}},
       {0.875, 2, 0.30935921676911454, 2, 2, 3.1020408163265305, 2.875, 0.875, 3.625}},
      {"two restarts, one optimum", 2, {{2, 1}}, {1, 1, 0, 1, 1, 1, 1, 0, 1}},
  };
  ExpectCases(cases);
}

TEST(EstimateRichness, InconsistentTablesKeepTheFilesK) {
  // k is the sum of every count read; the corrections use f[1..n] as
  // stored. Exact rationals by hand (Python fractions), the interval by
  // mpmath at 40 digits.
  const Case cases[] = {
      // A multiplicity listed twice: f[2] = 1 (the last count), k = 3.
      // T = 0; ACE: S_rare = 2, N_rare = 8, C = 1, gamma^2 = 1/7, f1 = 0:
      // (3 - 2) + 2 = 3. jack2 = 3 - 64/90.
      {"repeated multiplicity",
       10,
       {{2, 1}, {2, 1}, {6, 1}},
       {1, 3, 0, 3, 3, 3, 3, 0, 2.2888888888888888}},
      // Four optima at multiplicity 0: k = 8, f1 = 3, f2 = 1. T = 3.6,
      // var = 846/25; ACE: S_rare = 4, N_rare = 5, C = 2/5, gamma^2 = 0:
      // (8 - 4) + 10 = 14.
      {"multiplicity 0",
       5,
       {{0, 4}, {1, 3}, {2, 1}},
       {0.4857142857142857, 11.6, 5.8172158288995948169, 8.3906166805568203157,
        41.178306624094098674, 14, 10.4, 1.3856406460551018348, 11.75}},
  };
  ExpectCases(cases);
}

TEST(EstimateRichness, ExtremeTables) {
  // The largest sums and quotients a consistent table can give (f1^4 is
  // 8.1e17, beyond 32 bits by far); exact rationals and mpmath as above.
  // ACE has no value when every rare optimum is a singleton, and is k when
  // no optimum is rare.
  const Case cases[] = {
      {"30000 singletons",
       30000,
       {{1, 30000}},
       {0, 450000000.5, 5195892.6179722960067, 439930762.45843335995, 460299721.33084644535, None,
        59999, 173.1993072541958331, 89997}},
      {"one optimum found 30000 times", 30000, {{30000, 1}}, {1, 1, 0, 1, 1, 1, 1, 0, 1}},
  };
  ExpectCases(cases);
}

}  // namespace
}  // namespace frq
