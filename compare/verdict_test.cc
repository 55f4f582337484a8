#include "compare/verdict.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "compare/comparison.h"

namespace frq {
namespace {

// A row with a value for every estimate: the lowest is Chao1's 9.4 (iChao1
// ties it later), the highest the census's 12 (the plug-in ties it later).
ComparisonRow EstimatedRow() {
  ComparisonRow row;
  row.n = 10;
  row.k = 7;
  row.census_interval = CensusInterval{.best = 12, .low = 7, .high = 39};
  row.plugin = 12;
  RichnessEstimates& r = row.richness;
  r.chao1 = 9.4;
  r.chao1_low = 7.5;
  r.chao1_high = 24;
  r.ichao1 = 9.4;
  r.ace = 11.5;
  r.ace1 = 11.75;
  r.jack1 = 10.6;
  r.jack2 = 11.25;
  r.jack_bo = 10.6;
  return row;
}

TEST(DecideVerdict, EnoughRestartMoreOrCannotTellAndTheRangeOfTheEstimates) {
  struct Case {
    const char* name;
    void (*edit)(ComparisonRow& row);
    VerdictKind kind;
    std::optional<RankedEstimate> lowest, highest;
    std::optional<double> effort_end;  // n + more_restarts_c99
  };
  const RankedEstimate chao1{Estimator::Chao1, 9.4};
  const RankedEstimate census{Estimator::Census, 12};
  const Case cases[] = {
      {"both goals reached",
       [](ComparisonRow& row) { row.more_restarts_c99 = row.more_restarts_g90 = 0; },
       VerdictKind::Enough, chao1, census, 10},
      {"coverage short of 99%",
       [](ComparisonRow& row) {
         row.more_restarts_c99 = 23;
         row.more_restarts_g90 = 0;
       },
       VerdictKind::More, chao1, census, 33},
      {"fewer than 90% of Chao1 seen",
       [](ComparisonRow& row) {
         row.more_restarts_c99 = 0;
         row.more_restarts_g90 = 7;
       },
       VerdictKind::More, chao1, census, 10},
      {"coverage reached, the share of Chao1 never",
       [](ComparisonRow& row) { row.more_restarts_c99 = 0; }, VerdictKind::Enough, chao1, census,
       10},
      {"coverage cannot grow", [](ComparisonRow& row) { row.more_restarts_g90 = 0; },
       VerdictKind::Unknown, chao1, census, std::nullopt},
      {"census without a maximiser, plug-in overflowed, jack2 highest",
       [](ComparisonRow& row) {
         row.census_interval = CensusInterval{.low = 7, .unbounded = true};
         row.plugin.reset();
         row.richness.jack2 = 5e9;
         row.richness.chao1.reset();
         row.more_restarts_c99 = 5;
       },
       VerdictKind::More, RankedEstimate{Estimator::IChao1, 9.4},
       RankedEstimate{Estimator::Jack2, 5e9}, 15},
      {"no estimate has a value",
       [](ComparisonRow& row) {
         row.census_interval.reset();
         row.plugin.reset();
         row.richness = {};
       },
       VerdictKind::Unknown, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComparisonRow row = EstimatedRow();
    c.edit(row);
    const Verdict verdict = DecideVerdict(row);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.effort_end, c.effort_end);
    for (const auto& [actual, expected] :
         {std::pair{verdict.lowest, c.lowest}, std::pair{verdict.highest, c.highest}}) {
      ASSERT_EQ(actual.has_value(), expected.has_value());
      if (!expected) continue;
      EXPECT_EQ(EstimatorName(actual->estimator), EstimatorName(expected->estimator));
      EXPECT_EQ(actual->value, expected->value);
    }
  }
}

TEST(DecideVerdict, MarksEachEstimateWithTheIntervalItHas) {
  ComparisonRow row = EstimatedRow();
  row.richness.ace = 100;
  row.richness.ace_se = 25;  // 1.96 x 25 = 49
  row.richness.jack1 = 200;
  row.richness.jack1_se = 50;  // 1.96 x 50 = 98
  const std::optional<double> none;
  struct Mark {
    const char* name;
    std::optional<double> value, low, high;
  };
  const Mark expected[] = {
      {"census", 12, 7, 39},       {"plug-in", 12, none, none},  {"Chao1", 9.4, 7.5, 24},
      {"iChao1", 9.4, none, none}, {"ACE", 100, 51, 149},        {"ACE-1", 11.75, none, none},
      {"jack1", 200, 102, 298},    {"jack2", 11.25, none, none}, {"jack_bo", 10.6, none, none},
  };
  const Verdict verdict = DecideVerdict(row);
  ASSERT_EQ(std::size(expected), verdict.marks.size());
  for (size_t i = 0; i < verdict.marks.size(); ++i) {
    const EstimateMark& mark = verdict.marks[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(EstimatorName(mark.estimator), expected[i].name);
    EXPECT_EQ(mark.value, expected[i].value);
    EXPECT_EQ(mark.low, expected[i].low);
    EXPECT_EQ(mark.high, expected[i].high);
  }

  // The census's interval follows what is known of it: no upper end beyond
  // the range its ends are decided in, nothing without a maximiser (k = n)
  // or without an interval (k > n). A standard error alone draws nothing.
  struct Census {
    const char* name;
    std::optional<CensusInterval> interval;
    std::optional<double> value, low, high;
  };
  const Census census_cases[] = {
      {"high end beyond range", CensusInterval{.best = 9, .low = 8, .high_beyond_range = true}, 9,
       8, none},
      {"unbounded", CensusInterval{.low = 8, .unbounded = true}, none, none, none},
      {"no interval", std::nullopt, none, none, none},
  };
  for (const Census& c : census_cases) {
    SCOPED_TRACE(c.name);
    row.census_interval = c.interval;
    const EstimateMark census = DecideVerdict(row).marks[0];
    EXPECT_EQ(census.value, c.value);
    EXPECT_EQ(census.low, c.low);
    EXPECT_EQ(census.high, c.high);
  }
  row.richness.ace.reset();
  const EstimateMark ace = DecideVerdict(row).marks[static_cast<size_t>(Estimator::Ace)];
  EXPECT_FALSE(ace.value || ace.low || ace.high);
}

TEST(Recommend, UnseenShareBoundIsThePoissonUpperLimitOfTheSingletons) {
  // qgamma(0.95, f1 + 1) / n from R 4.2: qgamma(0.95, c(1, 2, 11, 51)) =
  // 2.995732273553990, 4.743864518390577, 16.962219235721896, 63.287074095747165.
  struct Case {
    int32_t n, f1;
    double expected;
  };
  const Case cases[] = {
      {5, 0, 2.995732273553990 / 5},
      {300, 0, 2.995732273553990 / 300},
      {299, 0, 2.995732273553990 / 299},
      {1000, 1, 4.743864518390577 / 1000},
      {1000, 10, 16.962219235721896 / 1000},
      {100, 50, 0.63287074095747165},
      {10, 50, 1},  // at most 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n << ", f1 = " << c.f1);
    EXPECT_NEAR(UnseenShareHigh(c.n, c.f1), c.expected, 1e-12 * c.expected);
  }
}

TEST(Recommend, DecidesTheVerdictTheNumberAndHowTheBasinsTestReads) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    RecommendationInputs in;
    Conclusion conclusion;
    BestMethod method;
    double best;
    BasinsReading basins;
  };
  const Case cases[] = {
      // Five restarts, one optimum, no singleton: coverage 1, but a 95% bound
      // on the unseen chance of 0.6 and a range that cannot be bounded.
      {"five restarts",
       {5, 1, 0, 1, 1, Inf, std::nullopt, std::nullopt, 1.0, 0, 1.0},
       Conclusion::LowerBoundOnly,
       BestMethod::AtLeast,
       1,
       BasinsReading::TooThin},
      // The same range bounded but only 5 restarts: never enough.
      {"bounded but thin",
       {5, 1, 0, 1, 1, 1, 1.0, std::nullopt, 1.0, 0, 1.0},
       Conclusion::RestartMore,
       BestMethod::Model,
       1,
       BasinsReading::TooThin},
      // Thin and uneven: the range has no upper end.
      {"thin uneven",
       {200, 150, 120, 160, 158, Inf, 410.0, 240.0, 0.001, 0.9, 390.0},
       Conclusion::LowerBoundOnly,
       BestMethod::AtLeast,
       160,
       BasinsReading::Uneven},
      // Moderate, uneven, a model fits: its estimate, inside the range.
      {"moderate model",
       {2000, 600, 150, 640, 620, 900, 700.0, 640.0, 0.0, 1, 690.0},
       Conclusion::RestartMore,
       BestMethod::Model,
       700,
       BasinsReading::Uneven},
      // A model estimate beyond the range is held to its end.
      {"model clipped",
       {2000, 600, 150, 640, 620, 680, 700.0, 640.0, 0.0, 1, 690.0},
       Conclusion::RestartMore,
       BestMethod::Model,
       680,
       BasinsReading::Uneven},
      // No model: Chao1.
      {"no model",
       {2000, 600, 150, 640, 620, 900, std::nullopt, 640.0, 0.0, 1, 690.0},
       Conclusion::RestartMore,
       BestMethod::Chao1,
       690,
       BasinsReading::Uneven},
      // Equal basins not rejected by a test of power 0.9: the census.
      // Here also enough: the range allows 1% unseen, and qgamma(0.95, 4) /
      // 5000 = 0.00155.
      {"equal, powerful",
       {5000, 990, 3, 990, 990, 1000, 1001.0, 993.0, 0.4, 0.9, 992.0},
       Conclusion::Enough,
       BestMethod::Census,
       993,
       BasinsReading::Equal},
      // Not rejected by a test of power 0.5: too thin to tell, no census.
      {"equal, weak",
       {300, 250, 200, 300, 290, 2000, 800.0, 700.0, 0.3, 0.5, 900.0},
       Conclusion::RestartMore,
       BestMethod::Model,
       800,
       BasinsReading::TooThin},
      // Dense: range within k / 0.95 and no singleton in 20000 restarts.
      {"dense enough",
       {20000, 1000, 0, 1000, 1000, 1050, 1001.0, 1000.0, 0.01, 1, 1000.0},
       Conclusion::Enough,
       BestMethod::Model,
       1001,
       BasinsReading::Uneven},
      // The range allows 6% unseen: not enough, whatever the coverage.
      {"range too wide",
       {20000, 1000, 0, 1000, 1000, 1064, 1001.0, 1000.0, 0.01, 1, 1000.0},
       Conclusion::RestartMore,
       BestMethod::Model,
       1001,
       BasinsReading::Uneven},
      // The range is tight but 12 singletons in 1000 restarts leave up to 2%.
      {"singletons left",
       {1000, 600, 12, 600, 600, 610, 605.0, 601.0, 0.5, 1, 606.0},
       Conclusion::RestartMore,
       BestMethod::Census,
       601,
       BasinsReading::Equal},
      // Counts that contradict n: no test, no census.
      {"untested",
       {1000, 500, 100, 520, 510, 700, std::nullopt, 560.0, std::nullopt, 0, 580.0},
       Conclusion::RestartMore,
       BestMethod::Chao1,
       580,
       BasinsReading::Untested},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Recommendation r = Recommend(c.in);
    EXPECT_EQ(r.conclusion, c.conclusion);
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.best, c.best);
    EXPECT_EQ(r.basins, c.basins);
  }
}

}  // namespace
}  // namespace frq
