#include "estimators/census_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ios>
#include <optional>

#include "estimators/ext_math.h"
#include "testing/landscapes.h"
#include "testing/reference_estimators.h"

extern "C" __float128 strtoflt128(const char* text, char** end) noexcept;  // libquadmath

namespace frq {
namespace {

using namespace test;  // the shared test support

// Expected values from mpmath at 90 digits, independently of this code:
//   lnL = lambda M: loggamma(M + 1) - loggamma(M - k + 1) - n * log(M)
//   drop = erfinv(mpf('0.95'))**2   # qchisq(0.95, 1) / 2
// M* as the first M with lnL(M + 1) < lnL(M), then bisection for the
// smallest and largest M with lnL(M) >= lnL(M*) - drop (for k = n, the
// smallest M with lnL(M) >= -drop); "beyond" when lnL(2^62 - 1) is inside.
TEST(CensusLikelihoodInterval, KnownAnswers) {
  struct Case {
    int32_t k, n;
    int64_t best, low, high;  // high -1: at or beyond 2^62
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
      {29989, 30000, 40897727, 23883832, 78752499},
      {29999, 30000, 449975000, 102204628, 7885978113},
      {29991, 29992, 449735039, 102150127, 7881772657},
      {29797, 29798, 443935570, 100832920, 7780133771},
      {29821, 29823, 222335436, 72010390, 1337068953},
      // The census search gives 416666 here.
      {999, 1000, 499167, 113627, 8742763},
      {1000, 1001, 500166, 113855, 8760277},
      // Beyond frq-estimate's limit.
      {500000, 1000000, 627500, 626485, 628519},
      {999999, 1000000, 499999166667, 113558486978, 8762848226151},
      {600000000, 1000000000, 887893482, 887833814, 887953159},
      {123456789, 987654321, 123498329, 123497930, 123498729},
      {2, 2147483647, 2, 2, 2},
      {46341, 2147483647, 46341, 46341, 46341},
      // At 66237087813065909 ln L lies 1.7e-16 below the threshold: the
      // closed form cannot tell, quadruple precision does.
      {2147483600, 2147483647, 49060488773373572, 37343589621482444, 66237087813065908},
      {999999999, 1000000000, 499999999166666667, 113558418681934230, -1},
      {2147483646, 2147483647, 2305843005276640599, 523695771054007908, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k << ", n = " << c.n);
    const std::optional<CensusInterval> interval = CensusLikelihoodInterval(c.k, c.n);
    ASSERT_TRUE(interval);
    EXPECT_FALSE(interval->unbounded);
    EXPECT_EQ(interval->best, c.best);
    EXPECT_EQ(CensusMaximiser(c.k, c.n), c.best);
    EXPECT_EQ(interval->low, c.low);
    EXPECT_EQ(interval->high_beyond_range, c.high < 0);
    if (c.high >= 0) {
      EXPECT_EQ(interval->high, c.high);
    }
  }
}

TEST(CensusLikelihoodInterval, AllDistinctGivesTheLowEndAlone) {
  // k = n: ln L rises towards 0; the smallest M with ln L(M) >= -drop
  // (mpmath as above). At 1200503826799179230 ln L lies 1.6e-18 below the
  // threshold, which only quadruple precision tells.
  struct Case {
    int32_t k;
    int64_t low;
  };
  const Case cases[] = {
      {1, 1},
      {20, 106},
      {30000, 234288185},
      {1000000, 260317844643},
      {2147483647, 1200503826799179231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = n = " << c.k);
    const std::optional<CensusInterval> interval = CensusLikelihoodInterval(c.k, c.k);
    ASSERT_TRUE(interval);
    EXPECT_TRUE(interval->unbounded);
    EXPECT_EQ(interval->low, c.low);
    EXPECT_FALSE(CensusMaximiser(c.k, c.k));
  }
}

TEST(CensusLikelihoodInterval, NoneWithoutASupremum) {
  // k > n only from inconsistent counts: ln L grows without bound. k < 1
  // has no table.
  const int32_t cases[][2] = {{31, 30}, {2, 1}, {0, 5}, {-1, 5}};
  for (const auto& [k, n] : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << k << ", n = " << n);
    EXPECT_FALSE(CensusLikelihoodInterval(k, n));
    EXPECT_FALSE(CensusMaximiser(k, n));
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
    const QuadDrop quad = CensusDropQuad(c.k, c.n, c.M, c.best);
    EXPECT_LE(std::fabs(static_cast<long double>(quad.value) - c.drop),
              static_cast<long double>(quad.bound) + 2e-19L * std::fabs(c.drop));
  }
}

TEST(CensusLogLikelihoodDrop, LargeTablesHoldTheirBoundsAgainstKnownValues) {
  // Beyond the sum's reach: mpmath at 90 digits as above; best = 0 stands
  // for k = n, where the drop is ln L(M) itself. The extended form within
  // its bound, the quadruple form within its own (shown here to the 25
  // digits given, 1e-25 apart).
  struct Case {
    int32_t k, n;
    int64_t M, best;
    const char* drop;
  };
  const Case cases[] = {
      {600000000, 1000000000, 887953160, 887893482, "-1.920729482984429038991291"},
      {2147483600, 2147483647, 66237087813065909, 49060488773373572, "-1.920729410347063144689456"},
      {999999, 1000000, 113558486977, 499999166667, "-1.920729410357947784246675"},
      {2147483647, 2147483647, 1200503826799179230, 0, "-1.920729410347062980734191"},
      {30000, 30000, 234288185, 0, "-1.920729410165938857148258"},
      {20, 20, 106, 0, "-1.913742311925854999445597"},
      {46341, 2147483647, 46400, 46341, "-2731924.692262826907624974"},
      {5, 2147483647, 3000000000, 5, "-43405884719.44824794430067"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k << ", n = " << c.n << ", M = " << c.M);
    const bool rise = c.best == 0;
    const LogLikelihoodDrop closed =
        rise ? CensusRiseClosedForm(c.k, c.M) : CensusDropClosedForm(c.k, c.n, c.M, c.best);
    const QuadDrop quad = rise ? CensusRiseQuad(c.k, c.M) : CensusDropQuad(c.k, c.n, c.M, c.best);
    const long double drop = std::strtold(c.drop, nullptr);
    EXPECT_LE(std::fabs(closed.value - drop), closed.bound + 1e-18L * std::fabs(drop))
        << std::hexfloat << closed.value << " bound " << closed.bound;
    // The quadruple value against the 25 digits: its bound and 1e-24 relative.
    const long double gap = static_cast<long double>(quad.value - strtoflt128(c.drop, nullptr));
    EXPECT_LE(std::fabs(gap), static_cast<long double>(quad.bound) + 1e-24L * std::fabs(drop))
        << gap;
  }
}

TEST(CensusLogLikelihoodDrop, ClosedFormsStayWithinTheirBoundsOfTheSum) {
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
      const QuadDrop quad = CensusDropQuad(k, n, M, interval->best);
      EXPECT_LE(std::fabs(static_cast<long double>(quad.value) - sum.value),
                static_cast<long double>(quad.bound) + sum.bound);
    }
  }
}

}  // namespace
}  // namespace frq
