#include "estimators/schnabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>

#include "estimators/estimate.h"
#include "estimators/ext_math.h"
#include "testing/near.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

using test::IsNear;

constexpr long double Tol = SearchTolerance;

TEST(SchnabelEstimate, KnownAnswers) {
  // K = 10, N = 20 and K = 20, N = 40 are decided by the minimiser's tie
  // rule; K = 2, N = 1000 by the reversed interval; 3000 in 30000 by
  // N >= 10 K (the estimate is K); 2600 in 2601 takes the ceiling path
  // without overflowing.
  struct Case {
    int32_t K, N;
    Estimate expected;
  };
  const Case cases[] = {
      {1, 1, 1},     {1, 2, 1},       {1, 1000, 1}, {1, 30000, 1},       {2, 3, 2},
      {10, 20, 12},  {20, 40, 23},    {3, 4, 5},    {5, 10, 5},          {7, 10, 12},
      {50, 100, 62}, {100, 200, 125}, {2, 1000, 2}, {3000, 30000, 3000}, {2600, 2601, 3380432},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "K = " << c.K << ", N = " << c.N);
    EstimateFlags flags;
    EXPECT_EQ(SchnabelEstimate(c.K, c.N, flags), c.expected);
    EXPECT_FALSE(flags.overflow);
    EXPECT_FALSE(flags.inconsistent);
  }
}

TEST(SchnabelEstimate, SingleOptimumIsOneAndLeavesTheMarks) {
  // K = 1 returns before anything else, whatever N is, the census limits
  // included, and the marks keep the values they had.
  for (const int32_t N : {1, 7, 0, -3, 40000}) {
    for (const bool before : {false, true}) {
      SCOPED_TRACE(testing::Message() << "N = " << N << ", marks before " << before);
      EstimateFlags flags{before, before};
      EXPECT_EQ(SchnabelEstimate(1, N, flags), 1);
      EXPECT_EQ(flags.overflow, before);
      EXPECT_EQ(flags.inconsistent, before);
    }
  }
}

TEST(SchnabelEstimate, OverflowMarksWhatNoCensusCanHold) {
  struct Case {
    const char* label;
    int32_t K, N;
  };
  const Case cases[] = {
      // Every optimum found once: the likelihood rises towards the ceiling.
      {"K = N = 20", 20, 20},
      {"K = N = 100", 100, 100},
      {"K = N = 30000", 30000, 30000},
      // More distinct optima than restarts: ln(M!/(M-K)!) - N ln M rises
      // strictly in M (its step exceeds (K - N) ln((M+1)/M) > 0), so the
      // search climbs to the ceiling as for K = N.
      {"K = 5, N = 3", 5, 3},
      {"K = 29, N = 28", 29, 28},
      {"K = 3000, N = 2", 3000, 2},
      // Outside the census: no likelihood, refused without a search.
      {"K = 0", 0, 10},
      {"K = -5", -5, 10},
      {"N = 0", 2, 0},
      {"N = -1", 2, -1},
      {"K = 30001", 30001, 30000},
      {"N = 30001", 2, 30001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EstimateFlags flags;
    SchnabelEstimate(c.K, c.N, flags);
    EXPECT_TRUE(flags.overflow);
    EXPECT_FALSE(flags.inconsistent);
  }
}

TEST(SchnabelEstimate, FlatLikelihoodOnTheCeilingPathStaysBelowOverflow) {
  // 29989 distinct in 30000: the ceiling path, with the likelihood highest
  // near 4.09e7. It is so flat there that a change of 1e-9 in the objective
  // moves its minimum by hundreds, so the last digits hang on the last bits
  // of the platform's logarithm: 40897729 is what the straightforward
  // evaluation (one logl per term on every probe, testing/
  // reference_estimators) gives on this platform.
  EstimateFlags flags;
  EXPECT_EQ(SchnabelEstimate(29989, 30000, flags), 40897729);
  EXPECT_FALSE(flags.overflow);
}

// The known values of the search's stages: the upper end M0 of the
// interval, and the minimiser's result x with its rounding.
TEST(SchnabelSearch, StagesTakeTheirKnownValues) {
  struct Case {
    int32_t K, N;
    long double m0, x;
    Estimate estimate;
  };
  const Case cases[] = {
      {2, 3, 3.4309241L, 2.0007249L, 2},
      // The eleventh halving (below) puts M0 here; the result rounds up.
      {10, 20, 12.5470514L, 11.5000012L, 12},
      // The likelihood is highest at 24 (below), but the last two probes of
      // the minimiser straddle 23.5 and their midpoint lies below it.
      {20, 40, 25.0941029L, 23.4998351L, 23},
      // M0 lies below K: the minimiser returns the midpoint of [2, M0].
      {2, 1000, 1.9999968L, 1.9999984L, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "K = " << c.K << ", N = " << c.N);
    EXPECT_TRUE(IsNear(SchnabelUpperEnd(c.K, c.N, Tol), c.m0, 5e-8L));
    const long double x = SchnabelSearch(c.K, c.N, Tol, static_cast<long double>(c.K));
    EXPECT_TRUE(IsNear(x, c.x, 5e-8L));
    EXPECT_EQ(Round(x), c.estimate);
  }
}

TEST(SchnabelSearch, TenInTwentyNeedsTheEleventhHalving) {
  // The doubling stops at its twelfth probe, 2048 tol. The bracket between
  // 1992 tol and 1993 tol comes out one unit above tol wide, so the
  // bisection halves it once more: R = 20 / M0 is about 1992.5 tol, not
  // 1993 tol (which would give M0 = 12.5439037 and the estimate 11).
  EXPECT_TRUE(IsNear(20 / SchnabelUpperEnd(10, 20, Tol), 1992.5L * Tol, 1e-15L));
}

TEST(SchnabelSearch, TwentyInFortyEndsBelowTheMostLikelyStep) {
  // The objective at b = 23, 24, 25: the likelihood is highest at 24.
  EXPECT_TRUE(IsNear(SchnabelObjective(20, 40, 23), 76.6049L, 5e-5L));
  EXPECT_TRUE(IsNear(SchnabelObjective(20, 40, 24), 76.5155L, 5e-5L));
  EXPECT_TRUE(IsNear(SchnabelObjective(20, 40, 25), 76.5389L, 5e-5L));
}

TEST(SchnabelSearch, TwoInThousandGetsAReversedInterval) {
  // With the truncated tol the root lands on 625001 tol = 500.0008, just
  // above 500 (625000 tol rounds to a ratio equal to K / N, which moves a);
  // with 0.0008 rounded to nearest it would be 500.0000. M0 then lies
  // below K, and the minimiser returns the midpoint of [2, M0] exactly.
  const long double m0 = SchnabelUpperEnd(2, 1000, Tol);
  EXPECT_TRUE(IsNear(1000 / m0, 500.0008L, 1e-12L));
  const long double x = SchnabelSearch(2, 1000, Tol, 2);
  EXPECT_EQ(x, (2 + m0) / 2) << std::hexfloat << x;
}

TEST(DistinctRatio, DecidesTheCeilingPath) {
  // The ceiling path is taken exactly when K / N > DistinctRatio(tol): for
  // N = 30000 from K = 29989 on, for N = 2500 only when K >= N. On it M0 is
  // SearchCeiling or the extended value just below it.
  const long double at_tol = DistinctRatio(Tol);
  EXPECT_TRUE(IsNear(at_tol, 0.99960011L, 5e-9L));
  EXPECT_LT(29988.0L / 30000, at_tol);
  EXPECT_GT(29989.0L / 30000, at_tol);
  EXPECT_LT(2499.0L / 2500, at_tol);
  const long double ceiling = SchnabelUpperEnd(29989, 30000, Tol);
  EXPECT_GE(ceiling, std::nextafter(SearchCeiling, 0.0L)) << std::hexfloat << ceiling;
  EXPECT_LE(ceiling, SearchCeiling) << std::hexfloat << ceiling;
  // One optimum fewer, and the doubling goes on: M0 about 4.1e7.
  EXPECT_LT(SchnabelUpperEnd(29988, 30000, Tol), 1e8L);
}

TEST(DistinctRatioRoot, StopsOnceTheBracketIsTolWide) {
  // 2499 in 2500: the doubling stops at its second probe, and the bracket
  // [tol, 2 tol] is exactly tol wide, so no halving follows and R = 2 tol.
  EXPECT_EQ(DistinctRatioRoot(Tol, 2 * Tol, 2499.0L / 2500, Tol), 2 * Tol);
  EXPECT_EQ(SchnabelUpperEnd(2499, 2500, Tol), 2500 / (2 * Tol));
  // One unit wider, and it halves once: the midpoint's ratio (about
  // 0.99940) lies below 2499/2500, so R is the midpoint.
  const long double wider = std::nextafter(2 * Tol, 1.0L);
  const long double root = DistinctRatioRoot(Tol, wider, 2499.0L / 2500, Tol);
  EXPECT_EQ(root, Tol + (wider - Tol) / 2) << std::hexfloat << root;
}

TEST(DistinctRatio, IsTheReciprocalOnceTheExponentialVanishes) {
  // Above about 45, 1 - e^-x rounds to 1.
  for (const long double x : {50.0L, 500.0L, 524288 * Tol, 26843.5456L}) {
    SCOPED_TRACE(testing::Message() << x);
    EXPECT_EQ(DistinctRatio(x), 1 / x) << std::hexfloat << DistinctRatio(x);
  }
}

TEST(SchnabelObjective, TakesItsArgumentRoundedTiesToEven) {
  struct Case {
    long double x;
    long double b;
  };
  const Case cases[] = {{4.5L, 4}, {5.5L, 6}, {4.4999L, 4}, {4.5001L, 5}, {6.4999L, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    EXPECT_EQ(SchnabelObjective(3, 4, c.x), SchnabelObjective(3, 4, c.b));
  }
  EXPECT_NE(SchnabelObjective(3, 4, 4), SchnabelObjective(3, 4, 5));
  EXPECT_NE(SchnabelObjective(3, 4, 5), SchnabelObjective(3, 4, 6));
}

}  // namespace
}  // namespace frq
