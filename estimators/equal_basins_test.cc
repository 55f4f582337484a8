#include "estimators/equal_basins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "testing/landscapes.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

TEST(ExactDispersionTail, MatchesACountOfEverySetPartition) {
  // Every set partition of n <= 9 restarts (as restricted growth strings),
  // grouped by its number of blocks k and its T = sum over blocks of
  // c (c - 1): under equal basins each partition with k blocks is equally
  // likely given k, so P(T >= t | k) is a ratio of counts.
  for (int32_t n = 2; n <= 9; ++n) {
    std::map<int32_t, std::map<int64_t, int64_t>> counts;  // k -> T -> partitions
    std::vector<int32_t> block(static_cast<size_t>(n), 0);
    for (;;) {
      std::vector<int64_t> sizes(static_cast<size_t>(n), 0);
      int32_t k = 0;
      for (const int32_t b : block) {
        ++sizes[static_cast<size_t>(b)];
        k = std::max(k, b + 1);
      }
      int64_t t = 0;
      for (const int64_t c : sizes) t += c * (c - 1);
      ++counts[k][t];
      // The next restricted growth string: block[i] <= 1 + max(block[0..i-1]).
      int32_t i = n - 1;
      for (; i > 0; --i) {
        int32_t top = 0;
        for (int32_t j = 0; j < i; ++j) top = std::max(top, block[static_cast<size_t>(j)]);
        if (block[static_cast<size_t>(i)] <= top) break;
      }
      if (i == 0) break;
      ++block[static_cast<size_t>(i)];
      for (int32_t j = i + 1; j < n; ++j) block[static_cast<size_t>(j)] = 0;
    }
    for (const auto& [k, by_t] : counts) {
      int64_t total = 0;
      for (const auto& entry : by_t) total += entry.second;
      int64_t at_least = total;
      for (const auto& [t, partitions] : by_t) {
        SCOPED_TRACE(testing::Message() << "n = " << n << ", k = " << k << ", t = " << t);
        const long double expected = static_cast<long double>(at_least) / total;
        EXPECT_NEAR(static_cast<double>(ExactDispersionTail(n, k, t)),
                    static_cast<double>(expected), 1e-15);
        at_least -= partitions;
      }
    }
  }
}

TEST(ConditionalDispersionCumulants, NearTheExactOnes) {
  // The exact conditional mean, variance and third cumulant of T given n
  // and k, summed over every partition of n into k parts weighted by its
  // number of set partitions (Python with mpmath at 30 digits). The
  // approximation is good to O(1/k): within 2e-4, 1.5% and 6% here, where
  // the first-order values (k times the per-optimum cumulants) miss by up
  // to 3%, 50% and 60%.
  struct Case {
    int32_t n, k;
    double mean, variance, third;
  };
  const Case cases[] = {
      {60, 20, 166.902297, 216.877696, 2510.0637},  {40, 10, 153.280237, 227.560355, 3445.0146},
      {30, 5, 173.729330, 266.273507, 5994.4251},   {100, 40, 221.358533, 251.916069, 2455.5993},
      {50, 3, 816.666665, 1088.888104, 70414.4935}, {80, 60, 48.043263, 17.143222, 66.8399},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n << ", k = " << c.k);
    const DispersionCumulants cumulants = ConditionalDispersionCumulants(c.n, c.k);
    EXPECT_NEAR(static_cast<double>(cumulants.mean), c.mean, 2e-4 * c.mean);
    EXPECT_NEAR(static_cast<double>(cumulants.variance), c.variance, 0.015 * c.variance);
    EXPECT_NEAR(static_cast<double>(cumulants.third), c.third, 0.06 * c.third);
  }
}

TEST(PearsonThreeUpperTail, IsTheGammaTailOfItsCumulants) {
  // Cumulants a, a, 2a are those of Gamma(a, 1): the tail is Q(a, x),
  // from mpmath's gammainc(a, x, inf, regularized=True) at 30 digits. Above
  // a = 10^4 the Wilson-Hilferty approximation answers, within 1e-6.
  struct Case {
    long double a, x;
    double tail, tolerance;
  };
  const Case cases[] = {
      {0.5L, 3.84L, 0.0055836168063787651518, 1e-16},
      {2, 10, 0.00049939922738733336689, 1e-17},
      {10, 5, 0.96817194269379518826, 1e-15},
      {10, 25, 0.00022147663824878358122, 1e-17},
      {300, 350, 0.0028957725318222718011, 1e-16},
      {5000, 5300, 0.000015545115785517565291, 1e-18},
      {20000, 20500, 0.0002250280356423412843, 1e-6},
      {2e6L, 2003000, 0.016982107317888484551, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a = " << static_cast<double>(c.a));
    const DispersionCumulants gamma{c.a, c.a, 2 * c.a};
    EXPECT_NEAR(static_cast<double>(PearsonThreeUpperTail(gamma, c.x)), c.tail, c.tolerance);
  }
}

TEST(EqualBasinsPValue, EdgesAndInconsistentCounts) {
  struct Case {
    const char* name;
    int32_t n;
    std::initializer_list<std::pair<int32_t, int32_t>> counts;
    std::optional<double> p;
  };
  const Case cases[] = {
      // T can take one value only.
      {"one optimum", 10, {{10, 1}}, 1},
      {"every restart a new optimum", 25, {{1, 25}}, 1},
      // P(T >= 2) for n = 3, k = 2: every partition has one pair.
      {"n = 3, k = 2", 3, {{1, 1}, {2, 1}}, 1},
      // n = 4, k = 2: S(4, 2) = 7 partitions, 4 of sizes {3, 1} (T = 6)
      // and 3 of {2, 2} (T = 4).
      {"n = 4, k = 2, sizes 3 and 1", 4, {{1, 1}, {3, 1}}, 4.0 / 7},
      {"n = 4, k = 2, sizes 2 and 2", 4, {{2, 2}}, 1},
      {"counts exceed n", 10, {{3, 2}, {5, 1}}, std::nullopt},
      {"repeated multiplicity", 10, {{2, 1}, {2, 1}, {6, 1}}, std::nullopt},
      {"optima at multiplicity 0", 5, {{0, 4}, {1, 3}, {2, 1}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> p = EqualBasinsPValue(ClassesOf(c.n, c.counts));
    ASSERT_EQ(p.has_value(), c.p.has_value());
    if (p) {
      EXPECT_NEAR(*p, *c.p, 1e-15);
    }
  }
}

TEST(EqualBasinsPValue, ExactUpToAnExcessOf30) {
  // Either side of n - k = 30, with k = 10 and with k = 2, from
  // testing/equal_basins_reference.py: the exact tails by counting the set
  // partitions of every block-size pattern (Python integers); beyond 30 for
  // k = 10 the approximation, evaluated there by another route (mpmath: the
  // double saddlepoint solved and differentiated numerically, the gamma
  // tail by gammainc). It misses the exact tails by 1.2e-3 at n = 40 and
  // by 2.0e-3 at n = 41 (exact 0.12787151269422818858); for k = 2 the
  // binomial tail beyond 30 is exact too.
  struct Case {
    const char* name;
    int32_t n;
    std::initializer_list<std::pair<int32_t, int32_t>> counts;
    double p;
  };
  const Case cases[] = {
      {"n - k = 30, k = 10: exact",
       40,
       {{2, 2}, {3, 4}, {4, 1}, {5, 1}, {6, 1}, {9, 1}},
       0.26079100241941322329},
      {"n - k = 31, k = 10: approximate",
       41,
       {{2, 2}, {3, 4}, {4, 1}, {5, 1}, {6, 1}, {10, 1}},
       0.12985267127762346534},
      {"n - k = 30, k = 2: exact", 32, {{12, 1}, {20, 1}}, 0.21532714935733338322},
      {"n - k = 31, k = 2: binomial", 33, {{12, 1}, {21, 1}}, 0.16275565725815381325},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> p = EqualBasinsPValue(ClassesOf(c.n, c.counts));
    ASSERT_TRUE(p);
    EXPECT_NEAR(*p, c.p, 1e-15);
  }
}

TEST(EqualBasinsPValue, TwoOptimaGiveABinomialTail) {
  // k = 2: the first block holds X restarts, X binomial(n, 1/2) given
  // 0 < X < n, and T grows with |2X - n|. n = 50 in exact rationals (Python
  // fractions); the larger ones summed term by term from ln Gamma by mpmath
  // at 40 digits.
  struct Case {
    int32_t n;
    std::initializer_list<std::pair<int32_t, int32_t>> counts;
    double p, tolerance;
  };
  const Case cases[] = {
      {50, {{20, 1}, {30, 1}}, 0.2026387510645392400, 1e-15},
      {50, {{25, 2}}, 1, 1e-15},
      {1000000, {{499000, 1}, {501000, 1}}, 0.04560829986538208642, 1e-12},
      {2147483647, {{1073691823, 1}, {1073791824, 1}}, 0.03093415763330017996, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n);
    const std::optional<double> p = EqualBasinsPValue(ClassesOf(c.n, c.counts));
    ASSERT_TRUE(p);
    EXPECT_NEAR(*p, c.p, c.tolerance);
  }
}

TEST(EqualBasinsPValue, LargeRecords) {
  // 10^9 restarts on 10^9 equal basins: f[c] = round(M e^-1 / c!), f[1]
  // adjusted so that the restarts add up to n. Expected values from the
  // same approximation written independently in Python with mpmath at 30
  // digits (its gamma tail by Wilson and Hilferty, as here for a shape of
  // 7.6e7). Then 40000 doubletons become 20000 singletons and 20000
  // triples: n and k stay, T rises by 40000, 1.6 standard deviations.
  FrequencyClasses record = BillionEqualBasins();
  const DispersionCumulants cumulants = ConditionalDispersionCumulants(record.n, record.k);
  EXPECT_NEAR(static_cast<double>(cumulants.mean), 999999998.6242102, 1e-6);
  EXPECT_NEAR(static_cast<double>(cumulants.variance), 607788805.0253339, 1e-5);
  EXPECT_NEAR(static_cast<double>(cumulants.third), 3432569496.216528, 1e-4);
  std::optional<double> p = EqualBasinsPValue(record);
  ASSERT_TRUE(p);
  EXPECT_NEAR(*p, 0.50014050778929, 1e-12);
  record.classes[0].optima += 20000;
  record.classes[1].optima -= 40000;
  record.classes[2].optima += 20000;
  p = EqualBasinsPValue(record);
  ASSERT_TRUE(p);
  EXPECT_NEAR(*p, 0.0523970300753115, 1e-12);
}

// Equal basins: the p-value falls below 0.05 in about 5% of files, below
// 0.01 in about 1%. 1000 files from M = 100 to 2000 optima and n / M from
// 0.4 to 4, each with its own seed (deterministic); the binomial standard
// error of a 5% rate over 1000 files is 0.7%.
TEST(EqualBasinsPValue, SizeBySimulation) {
  TestRandom random(2026);
  int below_5 = 0;
  int below_1 = 0;
  constexpr int Files = 1000;
  for (int file = 0; file < Files; ++file) {
    const auto optima = static_cast<int32_t>(random.Between(100, 2000));
    const double ratio = 0.4 + 3.6 * random.Unit();
    const auto restarts = static_cast<int32_t>(std::lround(ratio * optima));
    const std::vector<double> weights(static_cast<size_t>(optima), 1.0);
    const std::optional<double> p =
        EqualBasinsPValue(SimulateClasses(weights, restarts, 5000 + static_cast<uint64_t>(file)));
    ASSERT_TRUE(p);
    below_5 += *p < 0.05;
    below_1 += *p < 0.01;
  }
  EXPECT_GE(below_5, 30);
  EXPECT_LE(below_5, 70);
  EXPECT_GE(below_1, 2);
  EXPECT_LE(below_1, 20);
}

// Uneven basins with M = 1000 and n = 3000: Zipf-like (weight 1 / i^s) and
// geometric (0.998^i, the widest basin 7.4 times the narrowest). The test
// must reject at 5% in at least 95 of 100 files of each.
TEST(EqualBasinsPValue, PowerBySimulation) {
  struct Landscape {
    const char* name;
    double (*weight)(int i);
  };
  const Landscape landscapes[] = {
      {"Zipf 0.5", [](int i) { return 1 / std::sqrt(i + 1.0); }},
      {"Zipf 1", [](int i) { return 1 / (i + 1.0); }},
      {"geometric 0.998", [](int i) { return std::pow(0.998, i); }},
  };
  for (const Landscape& landscape : landscapes) {
    SCOPED_TRACE(landscape.name);
    std::vector<double> weights(1000);
    for (int i = 0; i < 1000; ++i) weights[static_cast<size_t>(i)] = landscape.weight(i);
    int rejected = 0;
    for (int file = 0; file < 100; ++file) {
      const std::optional<double> p =
          EqualBasinsPValue(SimulateClasses(weights, 3000, 9000 + static_cast<uint64_t>(file)));
      ASSERT_TRUE(p);
      rejected += *p < 0.05;
    }
    EXPECT_GE(rejected, 95);
  }
}

TEST(EqualBasinsPower, AlternativeMomentsAreThoseOfEveryComposition) {
  // Exact mean and variance of T = sum c (c - 1) over every composition of n
  // into k parts, each equally likely (testing/equal_basins_power_reference.py,
  // exact fractions).
  struct Case {
    int32_t n, k;
    double mean, variance;
  };
  const Case cases[] = {
      {10, 3, 35, 77},
      {12, 5, 28, 52},
      {20, 4, 128, 1152},
      {16, 8, 256.0 / 9, 213248.0 / 4455},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n << ", k = " << c.k);
    const DispersionCumulants moments = UniformCompositionDispersion(c.n, c.k);
    EXPECT_NEAR(static_cast<double>(moments.mean), c.mean, 1e-12 * c.mean);
    EXPECT_NEAR(static_cast<double>(moments.variance), c.variance, 1e-12 * c.variance);
  }
}

TEST(EqualBasinsPower, ThresholdIsTheFirstRejectedValueAndPowerFollowsTheAlternative) {
  // The threshold: the exact null tail is below 5% there and not two below
  // it. The power beside 40000 random compositions of n (seeded draws,
  // testing/equal_basins_power_reference.py's tail() at the threshold):
  // the normal form is within 0.05 of them where the power nears the 0.8
  // that decides.
  for (const auto& [n, k] : {std::pair{20, 8}, std::pair{40, 30}, std::pair{50, 30}}) {
    SCOPED_TRACE(testing::Message() << "n = " << n << ", k = " << k);
    const int64_t t = EqualBasinsRejectionThreshold(n, k);
    EXPECT_LT(ExactDispersionTail(n, k, t), 0.05L);
    EXPECT_GE(ExactDispersionTail(n, k, t - 2), 0.05L);
  }
  struct Case {
    int32_t n, k;
    int64_t threshold;
    double simulated;
  };
  const Case cases[] = {
      {150, 80, 238, 0.792775}, {120, 50, 284, 0.889775}, {300, 200, 284, 0.770825},
      {60, 20, 196, 0.788},     {50, 10, 282, 0.8781},    {500, 400, 248, 0.545575},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n << ", k = " << c.k);
    EXPECT_EQ(EqualBasinsRejectionThreshold(c.n, c.k), c.threshold);
    EXPECT_NEAR(EqualBasinsPower(c.n, c.k), c.simulated, 0.05);
  }
  // A test that cannot reject has no power.
  EXPECT_EQ(EqualBasinsPower(5, 1), 0);
  EXPECT_EQ(EqualBasinsPower(60, 60), 0);
}

}  // namespace
}  // namespace frq
