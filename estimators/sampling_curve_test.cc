#include "estimators/sampling_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "estimators/richness.h"
#include "testing/landscapes.h"
#include "testing/near.h"

// Every expected value below was printed by testing/sampling_curve_reference.py:
// binomial coefficients as exact integers (Python's math.comb) up to
// n = 30000 and mpmath's log-gamma at 60 digits above, the rest in mpmath at
// 60 digits, the delta method's derivatives by mpmath's numerical
// differentiation.

namespace frq {
namespace {

using test::IsNear;

// Units in the last place of an extended value, relative.
constexpr long double Ulp = 0x1p-63L;

TEST(LnMissChance, AgreesWithExactBinomials) {
  struct Case {
    int64_t n, m, c;
    long double expected;
  };
  const Case cases[] = {
      {10, 3, 4, -1.791759469228055000812477L},
      {30000, 1, 1, -3.333388890123487655144056e-5L},
      {30000, 16, 29984, -134.267381775161284315552L},      // factor by factor, none left
      {30000, 17, 17, -0.009638635097873587106837596L},     // Stirling, small result
      {30000, 15000, 15000, -20789.03514078205907708074L},  // Stirling, none left
      {30000, 14990, 15000, -20707.97783274288136969536L},  // 10 left: ln 10! summed
      {30000, 14000, 15000, -17052.70923207138999763362L},
      {30000, 100, 200, -0.670008660540395296492132L},
      {30000, 29000, 999, -4369.711345839807862215301L},
      {2147483647, 1, 1, -4.656612876329999097937578e-10L},
      {2147483647, 17, 17, -1.345761131286071533168936e-7L},
      {2147483647, 1073741824, 1073741819, -1.488522144247458357588849e+9L},
      {2147483647, 1000, 1000000, -0.4657698497740447492841084L},
      {2147483647, 30, 2147483548, -511.6832206583688326910401L},
      {2147483647, 40000, 1073741824, -27726.25976768018922813078L},
      {2147483647, 5, 5, -1.164153221250904127533339e-8L},
      {2147483647, 3, 1000000000, -1.880176045444254452183588L},
      {30000, 5, 7, -0.001166880602665850254956325L},
      {30000, 4, 29980, -29.57185428012613523149593L},
      {30000, 5, 29980, -37.10808487630763399659442L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n) + ", m = " + std::to_string(c.m) +
                 ", c = " + std::to_string(c.c));
    const long double tolerance = 4 * Ulp * std::fabs(c.expected);
    EXPECT_TRUE(IsNear(LnMissChance(c.n, c.m, c.c), c.expected, tolerance));
    EXPECT_TRUE(IsNear(LnMissChance(c.n, c.c, c.m), c.expected, tolerance));
  }
  EXPECT_EQ(LnMissChance(30000, 0, 5), 0);
  EXPECT_EQ(LnMissChance(30000, 5, 0), 0);
  EXPECT_EQ(LnMissChance(30000, 29996, 5), -std::numeric_limits<long double>::infinity());
  EXPECT_EQ(LnMissChance(1, 1, 1), -std::numeric_limits<long double>::infinity());
}

TEST(LnMissChance, MatchesTheSumOfItsFactorsOnSmallSamples) {
  // Every m and c of a few sizes, through all three ways it is formed,
  // against the sum of ln(1 - m/(n - j)) over j < c in extended precision.
  for (const int64_t n : {17, 34, 40, 63, 100}) {
    for (int64_t m = 1; m < n; ++m) {
      for (int64_t c = 1; m + c <= n; ++c) {
        long double sum = 0;
        for (int64_t j = 0; j < c; ++j) {
          sum += std::log1p(-static_cast<long double>(m) / static_cast<long double>(n - j));
        }
        ASSERT_TRUE(IsNear(LnMissChance(n, m, c), sum, 64 * Ulp * std::fabs(sum)))
            << "n = " << n << ", m = " << m << ", c = " << c;
      }
    }
  }
}

// The record of n restarts with these (multiplicity, count) classes and
// one optimum found as often as the rest of the restarts.
FrequencyClasses Completed(int32_t n, std::vector<std::pair<int32_t, int32_t>> counts) {
  int64_t accounted = 0;
  for (const auto& [visits, optima] : counts) accounted += int64_t{visits} * optima;
  if (accounted < n) counts.push_back({static_cast<int32_t>(n - accounted), 1});
  return test::ClassesOf(n, counts);
}

struct ReferencePoint {
  int64_t m;
  long double optima;
  long double coverage;
  long double variance;  // of k_m
  long double coverage_variance;
};

struct CurveCase {
  const char* name;
  FrequencyClasses record;
  std::vector<ReferencePoint> points;
  ExtraRestarts for_coverage;
  ExtraRestarts for_chao1_share;
};

std::vector<CurveCase> CurveCases() {
  return {
      {"n = 10, f1 = 4, f2 = 3",
       test::ClassesOf(10, {{1, 4}, {2, 3}}),
       {
           {1, 1.0L, 0.06666666666666666666666667L, 0.05361702127659574468085106L,
            0.04214342001576044129235619L},
           {2, 1.933333333333333333333333L, 0.1333333333333333333333333L,
            0.1905122143420015760441292L, 0.03268715524034672970843184L},
           {5, 4.333333333333333333333333L, 0.3333333333333333333333333L,
            0.8171788810086682427107959L, 0.01642237982663514578408195L},
           {9, 6.6L, 0.6L, 1.605957446808510638297872L, 0.02297872340425531914893617L},
           {10, 7.0L, 0.6571428571428571428571429L, 1.787234042553191489361702L,
            0.026678245766391663048198L},
           {11, 7.342857142857142857142857L, 0.7061224489795918367346939L,
            1.9889882761615284411637L, 0.02885363114912859256971196L},
           {15, 8.289605521508895103230797L, 0.8413722173584135861758281L,
            3.148505462231281500298875L, 0.02518189407428622166195769L},
           {20, 8.886260042556861326990104L, 0.926608577508123046712872L,
            5.122837495268103560195797L, 0.01276449624548792857285321L},
       },
       23,
       7},
      {"n = 30000, 13 classes",
       Completed(30000, {{1, 2000},
                         {2, 900},
                         {3, 500},
                         {4, 300},
                         {5, 200},
                         {7, 150},
                         {10, 100},
                         {20, 60},
                         {50, 30},
                         {100, 20},
                         {300, 8},
                         {1000, 3}}),
       {
           {1, 1.0L, 0.1235027278687067346689334L, 0.1233779596604223618857876L,
            0.05522078906707230072273816L},
           {17, 11.59732566883547667663401L, 0.4070174421450883555378515L,
            1.855044087732336401055967L, 0.001913160934906040094830156L},
           {750, 306.2270101736682715956168L, 0.6588772080512000290574441L,
            60.15714457439609634307695L, 3.342163825143832060217199e-5L},
           {15000, 2958.250962334483408079241L, 0.8831423699212892262027528L,
            862.3757886413625777177981L, 1.538842371883710515794466e-6L},
           {29000, 4204.315458802045738646812L, 0.9312783584855314027630581L,
            1416.97786570664157562515L, 1.499445824325852675401708e-6L},
           {29999, 4271.933333333333333333333L, 0.9333333333333333333333333L,
            1461.734533291028707072781L, 1.537845404346299739303127e-6L},
           {30000, 4272.0L, 0.9333353333400000222222963L, 1461.780155353537657834404L,
            1.537886466920485615999199e-6L},
           {30001, 4272.066664666659999977778L, 0.9333373332866663111092593L,
            1461.825779123065906856915L, 1.537927531918534004740433e-6L},
           {45000, 5077.255621488395537059583L, 0.9574930825104824566088651L,
            2417.515337984623305389297L, 2.027890923059695761431908e-6L},
           {60000, 5590.705038930924913683458L, 0.9728966163788712325368344L,
            4044.554000850459740275295L, 1.874053494206657029134335e-6L},
       },
       63236,
       41005},
      // f2 = 0: the coverage cannot grow, and f0 is f1 (f1 - 1) / 2 scaled.
      {"n = 30000, all singletons",
       test::ClassesOf(30000, {{1, 30000}}),
       {
           {1, 1.0L, 0.0L, 3.333111111111358024691084e-5L, 3.333111111111358024691084e-5L},
           {15000, 15000.0L, 0.0L, 7499.500000000555555554938L, 3.333111111111358024691084e-5L},
           {29999, 29999.0L, 0.0L, 29996.00016666666651851852L, 3.333111111111358024691084e-5L},
           {30000, 30000.0L, 0.0L, 29998.00000000222222221975L, 3.333111111111358024691084e-5L},
           {30001, 30000.99999999777762962716L, 0.0L, 29999.99990000000029629629L,
            3.333111111111358024691084e-5L},
           {60000, 59998.99992222148167161649L, 0.0L, 1.199920000444444435004212e+5L,
            3.333111111111358024691084e-5L},
       },
       std::nullopt,
       1036064218},
      {"n = 30000, no doubletons, coverage above 0.99",
       Completed(30000, {{1, 40}, {3, 500}, {40, 100}}),
       {
           {1, 1.0L, 0.6649400980032667755591853L, 0.6642475240225366544356195L,
            0.02277465101412602469783435L},
           {2000, 190.8318275173432127709941L, 0.9460839586801195095497874L,
            80.78926983518174358563516L, 2.607776763596898308474381e-6L},
           {29999, 640.9986666666666666666667L, 0.9986666666666666666666667L,
            351.8440549445028238064564L, 4.319334641043553381147172e-8L},
           {30000, 641.0L, 0.9986666666666666666666667L, 351.8455186372164444951139L,
            4.319334641043553381147172e-8L},
           {31000, 642.3321932056256708608436L, 0.9986666666666666666666667L,
            353.3524811018863583171599L, 4.319334641043553381147172e-8L},
           {60000, 679.9916032895340577530625L, 0.9986666666666666666666667L,
            434.6569317914972572040639L, 4.319334641043553381147172e-8L},
       },
       0,
       996076},
      // f1 = 0: complete; the curve stays at k with no spread.
      {"no singletons",
       test::ClassesOf(20, {{2, 4}, {3, 4}}),
       {
           {1, 1.0L, 0.08421052631578947368421053L, 0.005L, 0.003116343490304709141274238L},
           {10, 6.631578947368421052631579L, 0.6842105263157894736842105L,
            0.03462603878116343490304709L, 0.0004986149584487534626038781L},
           {19, 8.0L, 1.0L, 0.0L, 0.0L},
           {20, 8.0L, 1.0L, 0.0L, 0.0L},
           {40, 8.0L, 1.0L, 0.0L, 0.0L},
       },
       0,
       0},
      {"one restart",
       test::ClassesOf(1, {{1, 1}}),
       {
           {1, 1.0L, 0.0L, 0.0L, 0.0L},
           {2, 1.0L, 0.0L, 0.0L, 0.0L},
       },
       std::nullopt,
       0},
      // The classes hold 10 of the 20 restarts (a file whose counts fall
      // short of n): the coverage below n is still 1 - sum f_c (c/n)
      // C(n-c, m) / C(n-1, m), the restarts no class holds never missed.
      {"counts short of n",
       test::ClassesOf(20, {{1, 3}, {2, 2}, {3, 1}}),
       {
           {1, 0.5L, 0.5263157894736842105263158L, 0.01927803379416282642089094L,
            0.01588942645237882482096583L},
           {5, 2.245614035087719298245614L, 0.622807017543859649122807L, 0.32913364811765312167421L,
            0.007246871186644218544852983L},
           {10, 3.921052631578947368421053L, 0.7236842105263157894736842L,
            0.8260155907595814663994451L, 0.003602225002233937985881512L},
           {19, 5.85L, 0.85L, 1.50197004608294930875576L, 0.004735023041474654377880184L},
           {20, 6.0L, 0.8598360655737704918032787L, 1.576036866359447004608295L,
            0.005063631625957284708553236L},
           {21, 6.140163934426229508196721L, 0.8690271432410642300456866L,
            1.654735007315312878876416L, 0.005355619644936347937939663L},
           {40, 7.586937614976333909239399L, 0.9638975485230382891304524L,
            4.478083732321050482179915L, 0.003530482583557645348295454L},
       },
       39,
       15},
      {"n = 2^31 - 1",
       Completed(2147483647,
                 {{1, 100000}, {2, 30000}, {7, 1000}, {1000, 100}, {1000000, 10}, {1073741824, 1}}),
       {
           {1, 1.0L, 0.4952440811839844612591438L, 0.4952407232200981275910127L,
            0.1249898827329541878672883L},
           {1000, 5.847803517934516428350091L, 0.9969529576666526031724524L,
            3.386339296813572019247089L, 8.542270399810525041821258e-7L},
           {1073741824, 73604.18753386230675182228L, 0.9999394131009321324220775L,
            24778.13672025573348219262L, 1.586466679117219713901737e-14L},
           {2147483646, 1.31111999953433871247542e+5L, 0.9999534338712475420307589L,
            73383.36296756525602719542L, 1.440211030851107880532595e-14L},
           {2147483647, 1.31112e+5L, 0.9999534338712605524568433L, 73383.36301969136393065454L,
            1.44021103125801760536955e-14L},
           {2147483648, 1.311120000465661287394475e+5L, 0.999953433871273562882924L,
            73383.36307181747184835402L, 1.440211031664927330769058e-14L},
           {4294967294, 2.063100606338679921309791e+5L, 0.9999744439667049369203942L,
            2.435605571034975983090448e+5L, 2.236369140120065045641571e-14L},
       },
       0,
       6164102775},
  };
}

TEST(SamplingCurve, PointsAgreeWithTheClosedForms) {
  for (const CurveCase& c : CurveCases()) {
    SCOPED_TRACE(c.name);
    const SamplingCurve curve(c.record);
    for (const ReferencePoint& expected : c.points) {
      SCOPED_TRACE("m = " + std::to_string(expected.m));
      const CurvePoint point = curve.At(expected.m);
      EXPECT_EQ(point.m, expected.m);
      EXPECT_EQ(point.method, expected.m < c.record.n    ? CurveMethod::Interpolated
                              : expected.m == c.record.n ? CurveMethod::Observed
                                                         : CurveMethod::Extrapolated);
      // Far closer than the 1e-8 that users may check against.
      EXPECT_TRUE(IsNear(point.optima, expected.optima, 1e-17L * expected.optima));
      EXPECT_TRUE(IsNear(point.coverage, expected.coverage, 1e-17L));
      EXPECT_EQ(curve.Optima(expected.m), point.optima);
      EXPECT_EQ(curve.Coverage(expected.m), point.coverage);
      // k_m -+ 1.96 sd, the low end at least 0.
      const long double half_width = 1.96L * std::sqrt(expected.variance);
      EXPECT_TRUE(IsNear(point.optima_high, expected.optima + half_width,
                         1e-12L * (expected.optima + half_width)));
      EXPECT_TRUE(IsNear(point.optima_low, std::max(expected.optima - half_width, 0.0L),
                         1e-12L * expected.optima));
      EXPECT_LE(point.optima_low, point.optima);
      EXPECT_GE(point.optima_high, point.optima);
      // C_m -+ 1.96 sd, cut to [0, 1]; the half-width to nine digits.
      const long double coverage_half_width = 1.96L * std::sqrt(expected.coverage_variance);
      const long double tolerance = 1e-9L * coverage_half_width + 1e-18L;
      EXPECT_TRUE(IsNear(point.coverage_low,
                         std::max(expected.coverage - coverage_half_width, 0.0L), tolerance));
      EXPECT_TRUE(IsNear(point.coverage_high,
                         std::min(expected.coverage + coverage_half_width, 1.0L), tolerance));
    }
  }
}

TEST(SamplingCurve, ExtraRestartsAreTheFewestOnTheCurve) {
  for (const CurveCase& c : CurveCases()) {
    SCOPED_TRACE(c.name);
    const SamplingCurve curve(c.record);
    EXPECT_EQ(curve.RestartsForCoverage(), c.for_coverage);
    EXPECT_EQ(curve.RestartsForChao1Share(), c.for_chao1_share);
    // Decided on the curve itself: reached at n + t, not at n + t - 1.
    if (const ExtraRestarts t = curve.RestartsForCoverage(); t && *t > 0) {
      const int64_t m = c.record.n + static_cast<int64_t>(*t);
      EXPECT_GE(curve.Coverage(m), CoverageGoal);
      EXPECT_LT(curve.Coverage(m - 1), CoverageGoal);
    }
    if (const ExtraRestarts t = curve.RestartsForChao1Share(); t && *t > 0) {
      const int64_t m = c.record.n + static_cast<int64_t>(*t);
      const long double goal = Chao1ShareGoal * (static_cast<long double>(curve.k()) + curve.f0());
      EXPECT_GE(curve.Optima(m), goal);
      EXPECT_LT(curve.Optima(m - 1), goal);
    }
  }
}

TEST(SamplingCurve, OnSimulatedLandscapesEveryPointIsInItsIntervalAndTheEffortIsTheFewest) {
  for (int i = 0; i < 30; ++i) {
    const int32_t n = i % 3 == 0 ? 30000 : 50 + 97 * i;
    const int32_t optima = 20 + 211 * i;
    const double skew = 0.25 * (i % 5);
    SCOPED_TRACE("n = " + std::to_string(n) + ", optima = " + std::to_string(optima) +
                 ", skew = " + std::to_string(skew));
    const auto table = std::make_unique<FrequencyTable>();
    test::SimulateRestarts(n, optima, skew, 77 + static_cast<uint64_t>(i), *table);
    const SamplingCurve curve(test::ClassesOfTable(*table));
    long double previous_optima = 0;
    long double previous_coverage = 0;
    for (const CurvePoint& point : curve.Points(2 * int64_t{n})) {
      EXPECT_LE(point.optima_low, point.optima) << point.m;
      EXPECT_GE(point.optima_high, point.optima) << point.m;
      // Both grow with m (to rounding).
      EXPECT_GE(point.optima, previous_optima * (1 - 1e-15L)) << point.m;
      EXPECT_GE(point.coverage, previous_coverage - 1e-15L) << point.m;
      previous_optima = point.optima;
      previous_coverage = point.coverage;
    }
    if (const ExtraRestarts t = curve.RestartsForCoverage(); t && *t > 0) {
      const int64_t m = n + static_cast<int64_t>(*t);
      EXPECT_GE(curve.Coverage(m), CoverageGoal);
      EXPECT_LT(curve.Coverage(m - 1), CoverageGoal);
    }
    const ExtraRestarts t = curve.RestartsForChao1Share();
    ASSERT_TRUE(t.has_value());
    const long double goal = Chao1ShareGoal * (static_cast<long double>(curve.k()) + curve.f0());
    EXPECT_GE(curve.Optima(n + static_cast<int64_t>(*t)), goal);
    if (*t > 0) {
      EXPECT_LT(curve.Optima(n + static_cast<int64_t>(*t) - 1), goal);
    }
  }
}

TEST(SamplingCurve, AtNItHoldsTheMainTablesChao1AndCoverage) {
  // Bit for bit after the store to double, including tables whose counts
  // contradict each other (k differs from the sum of the f_c).
  const FrequencyClasses records[] = {
      test::ClassesOf(10, {{1, 4}, {2, 3}}),
      test::ClassesOf(25, {{1, 25}}),
      test::ClassesOf(1, {{1, 1}}),
      test::ClassesOf(20, {{2, 4}, {3, 4}}),
      test::ClassesOf(10, {{1, 1}, {9, 1}}),
      test::ClassesOf(10, {{2, 1}, {2, 1}, {6, 1}}),
      test::ClassesOf(5, {{0, 4}, {1, 3}, {2, 1}}),
  };
  for (const FrequencyClasses& record : records) {
    SCOPED_TRACE("n = " + std::to_string(record.n) + ", k = " + std::to_string(record.k));
    const RichnessEstimates richness = EstimateRichness(record);
    const SamplingCurve curve(record);
    const CurvePoint observed = curve.At(record.n);
    EXPECT_EQ(static_cast<double>(observed.optima), record.k);
    // At n = 1 the main table's coverage is 0/0, no value; the curves CSV
    // writes NA there too (compare/curves_test.cc).
    if (record.n > 1) {
      EXPECT_EQ(static_cast<double>(observed.coverage), richness.coverage);
    }
    EXPECT_EQ(static_cast<double>(record.k + curve.f0()), richness.chao1);
  }
}

TEST(CurveRestarts, FortyEachSideAndTheEnds) {
  EXPECT_EQ(CurveRestarts(5, 10), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(CurveRestarts(1, 2), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(CurveRestarts(3, 2), (std::vector<int64_t>{1, 2, 3}));  // never short of n
  struct Case {
    int64_t n, end;
    size_t below, above;
  };
  const Case cases[] = {{41, 82, 40, 40},
                        {42, 84, 40, 40},
                        {30000, 60000, 40, 40},
                        {30000, 30010, 40, 10},
                        {2147483647, 4294967294, 40, 40},
                        {100, 1000000000000000, 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n) + ", end = " + std::to_string(c.end));
    const std::vector<int64_t> points = CurveRestarts(c.n, c.end);
    ASSERT_EQ(points.size(), c.below + 1 + c.above);
    EXPECT_EQ(points.front(), 1);
    EXPECT_EQ(points[c.below - 1], c.n - 1);
    EXPECT_EQ(points[c.below], c.n);
    EXPECT_EQ(points.back(), c.end);
    for (size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1], points[i]) << i;
    // Evenly spread: no gap more than one above the smallest on its side.
    if (c.n > 41) {
      EXPECT_LE(points[c.below - 1] - points[c.below - 2], points[1] - points[0] + 1);
    }
  }
}

}  // namespace
}  // namespace frq
