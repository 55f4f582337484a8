#include "estimators/census_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>
#include <optional>

#include "estimators/ext_math.h"
#include "testing/landscapes.h"
#include "testing/reference_estimators.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

// Expected values from mpmath at 50 digits, independently of this code:
//   lnL = lambda M: loggamma(M + 1) - loggamma(M - k + 1) - n * log(M)
// M* as the first M with lnL(M + 1) < lnL(M), then bisection for the
// smallest and largest M with lnL(M) >= lnL(M*) - mpf('1.920729').
TEST(CensusLikelihoodInterval, KnownAnswers) {
  struct Case {
    int32_t k, n;
    int64_t best, low, high;
  };
  const Case cases[] = {
      {1, 2, 1, 1, 6},
      {1, 30000, 1, 1, 1},
      {2, 3, 2, 2, 26},
      {10, 20, 12, 10, 18},
      {20, 40, 24, 21, 33},  // the census search gives 23 here: M* is 24
      {100, 30000, 100, 100, 100},
      {5000, 30000, 5012, 5006, 5019},
      {20000, 30000, 34315, 33820, 34824},
      {29000, 30000, 439929, 414341, 467722},
      {29989, 30000, 40897727, 23883833, 78752493},
      {29999, 30000, 449975000, 102204641, 7885974681},
      // At these high ends ln L lies within 1e-12 of the threshold (at
      // 7881769228 it is 2.7e-13 below it, at 7780130386 5.8e-13 above):
      // inside the closed form's error bound, so the sum decides.
      {29991, 29992, 449735039, 102150139, 7881769227},
      {29797, 29798, 443935570, 100832932, 7780130386},
      {29821, 29823, 222335436, 72010397, 1337068624},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k << ", n = " << c.n);
    const std::optional<CensusInterval> interval = CensusLikelihoodInterval(c.k, c.n);
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->best, c.best);
    EXPECT_EQ(interval->low, c.low);
    EXPECT_EQ(interval->high, c.high);
  }
}

TEST(CensusLikelihoodInterval, NoneWithoutAMaximiser) {
  // k = n: the likelihood rises for ever; k > n only from inconsistent
  // counts, likewise. k < 1 and n above the reader's limit have no table.
  const int32_t cases[][2] = {{1, 1}, {20, 20}, {30000, 30000}, {31, 30},
                              {0, 5}, {-1, 5},  {2, 30001}};
  for (const auto& [k, n] : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << k << ", n = " << n);
    EXPECT_FALSE(CensusLikelihoodInterval(k, n));
  }
}

// ln(M!/(M-k)!) - n ln M with one logarithm per factor.
long double DirectLogLikelihood(int32_t k, int32_t n, int64_t M) {
  const long double sum = reference::PlainLogSum(k, [M](int64_t i) { return M - (i - 1); });
  return sum - n * Ln(static_cast<long double>(M));
}

TEST(CensusLikelihoodInterval, MatchesAScanOverEveryM) {
  // Every table with n <= 30: ln L at every M from k on, the maximiser the
  // largest value, the ends the first and last M above the threshold. The
  // scan goes on until ln L lies 1 below the threshold (ln L falls after M*).
  for (int32_t n = 2; n <= 30; ++n) {
    for (int32_t k = 1; k < n; ++k) {
      SCOPED_TRACE(testing::Message() << "k = " << k << ", n = " << n);
      int64_t best = k;
      long double top = DirectLogLikelihood(k, n, k);
      for (int64_t M = k + 1;; ++M) {
        const long double value = DirectLogLikelihood(k, n, M);
        if (value > top) {
          top = value;
          best = M;
        } else if (value < top - IntervalDrop - 1) {
          break;
        }
      }
      const long double threshold = top - IntervalDrop;
      int64_t low = best;
      while (low > k && DirectLogLikelihood(k, n, low - 1) >= threshold) --low;
      int64_t high = best;
      while (DirectLogLikelihood(k, n, high + 1) >= threshold) ++high;

      const std::optional<CensusInterval> interval = CensusLikelihoodInterval(k, n);
      ASSERT_TRUE(interval);
      EXPECT_EQ(interval->best, best);
      EXPECT_EQ(interval->low, low);
      EXPECT_EQ(interval->high, high);
    }
  }
}

TEST(CensusLogLikelihoodDrop, BothFormsHoldTheirBoundsAgainstKnownValues) {
  // ln L(M) - ln L(M*) from mpmath at 50 digits (loggamma, as above). The
  // cases reach each branch of the closed form: M < 64; M - k < 16 with
  // M >= 64; M - k >= 16 with M near k and with M far above it.
  struct Case {
    int32_t k, n;
    int64_t M, best;
    long double drop;
  };
  const Case cases[] = {
      {29999, 30000, 7885974681, 449975000, -1.920728999971288340422311L},
      {20000, 30000, 34824, 34315, -1.918537131369755215592605L},
      {2, 3, 26, 2, -1.911022890054872722905456L},
      {5000, 30000, 5006, 5012, -1.771263972688416037707653L},
      {29989, 30000, 23883833, 40897727, -1.920728902536226259088823L},
      {100, 300, 105, 106, -0.02805643852088040464603983L},
      {40, 80, 45, 49, -0.6148499026936992838033435L},
      {29000, 29500, 29010, 860359, -26727.12105466817208880909L},
      {1000, 1001, 1005, 500166, -963.6390979435525229753081L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k << ", n = " << c.n << ", M = " << c.M);
    const LogLikelihoodDrop closed = CensusDropClosedForm(c.k, c.n, c.M, c.best);
    const LogLikelihoodDrop sum = CensusDropSum(c.k, c.n, c.M, c.best);
    EXPECT_LE(std::fabs(closed.value - c.drop), closed.bound)
        << std::hexfloat << closed.value << " bound " << closed.bound;
    EXPECT_LE(std::fabs(sum.value - c.drop), sum.bound)
        << std::hexfloat << sum.value << " bound " << sum.bound;
  }
}

TEST(CensusLogLikelihoodDrop, ClosedFormStaysWithinItsBoundOfTheSum) {
  // Deterministic random tables and points around and far from M*; the sum
  // is the judge, its own bound added.
  TestRandom random(12);
  for (int trial = 0; trial < 100; ++trial) {
    const int32_t n = static_cast<int32_t>(random.Between(2, 30000));
    const int32_t k = static_cast<int32_t>(random.Between(1, n - 1));
    const std::optional<CensusInterval> interval = CensusLikelihoodInterval(k, n);
    ASSERT_TRUE(interval);
    const int64_t points[] = {k, interval->low, interval->high + 1,
                              random.Between(k, 4 * interval->high + 64)};
    for (const int64_t M : points) {
      SCOPED_TRACE(testing::Message() << "k = " << k << ", n = " << n << ", M = " << M);
      const LogLikelihoodDrop closed = CensusDropClosedForm(k, n, M, interval->best);
      const LogLikelihoodDrop sum = CensusDropSum(k, n, M, interval->best);
      EXPECT_LE(std::fabs(closed.value - sum.value), closed.bound + sum.bound);
    }
  }
}

}  // namespace
}  // namespace frq
