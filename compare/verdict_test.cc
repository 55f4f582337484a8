#include "compare/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
  // Four singletons in ten restarts; a range of 7 to 117 beside the
  // at_least of 8, no model, and 1123 restarts more at most.
  row.f1 = 4;
  row.models.at_least = 8;
  row.models.range_low = 7;
  row.models.range_high = 117;
  row.models.extra_c99_high = 1123;
  return row;
}

TEST(DecideVerdict, RecommendsFromTheRowAndShowsNoEstimateBelowK) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    void (*edit)(ComparisonRow& row);
    Conclusion conclusion;
    BestMethod method;
    double best;
    std::optional<RankedEstimate> lowest, highest;
    std::optional<double> effort_end;  // n + model_c99_high
  };
  const RankedEstimate chao1{Estimator::Chao1, 9.4};
  const RankedEstimate census{Estimator::Census, 12};
  const Case cases[] = {
      // The row as it is: a range of 7 to 117, no model, 4 singletons in
      // 10 restarts: Chao1, restart more, and up to 1123 more.
      {"no model", [](ComparisonRow&) {}, Conclusion::RestartMore, BestMethod::Chao1, 9.4, chao1,
       census, 10 + 1123},
      // The range has no upper end: at_least alone, and no end to the
      // effort either.
      {"unbounded",
       [](ComparisonRow& row) {
         row.models.range_high = std::numeric_limits<long double>::infinity();
         row.models.extra_c99_high = std::numeric_limits<long double>::infinity();
       },
       Conclusion::LowerBoundOnly, BestMethod::AtLeast, 8, chao1, census, Inf},
      // jack2 below k is never the lowest; the census without a maximiser
      // and the plug-in that overflowed are not shown.
      {"jack2 below k",
       [](ComparisonRow& row) {
         row.richness.jack2 = 6.5;
         row.census_interval = CensusInterval{.low = 7, .unbounded = true};
         row.plugin.reset();
       },
       Conclusion::RestartMore, BestMethod::Chao1, 9.4, chao1,
       RankedEstimate{Estimator::Ace1, 11.75}, 10 + 1123},
      {"no estimate has a value",
       [](ComparisonRow& row) {
         row.census_interval.reset();
         row.plugin.reset();
         row.richness = {};
         row.models.extra_c99_high.reset();
       },
       Conclusion::RestartMore, BestMethod::AtLeast, 8, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComparisonRow row = EstimatedRow();
    c.edit(row);
    const Verdict verdict = DecideVerdict(row);
    EXPECT_EQ(verdict.recommendation.conclusion, c.conclusion);
    EXPECT_EQ(verdict.recommendation.method, c.method);
    EXPECT_EQ(verdict.recommendation.best, c.best);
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

TEST(DecideVerdict, DrawsAs95OnlyTheIntervalsTheStudyFoundToHold) {
  // At f1 = 4 of k = 7 the file is thin: no interval held there, so Chao1,
  // ACE and jack1 get one standard error either side and the census none.
  // At f1 = 0 it is thick, where ACE's normal interval held.
  ComparisonRow row = EstimatedRow();
  row.richness.chao1_se = 3;
  row.richness.ace = 100;
  row.richness.ace_se = 25;  // 1.96 x 25 = 49
  row.richness.jack1 = 200;
  row.richness.jack1_se = 50;
  const std::optional<double> none;
  constexpr IntervalKind No = IntervalKind::None, Se = IntervalKind::StandardError,
                         Held = IntervalKind::Confidence95;
  struct Mark {
    const char* name;
    std::optional<double> value, low, high;
    IntervalKind interval;
  };
  struct Case {
    int32_t f1;
    Mark marks[EstimatorCount];
  };
  const Case cases[] = {
      {4,
       {{"census", 12, none, none, No},
        {"plug-in", 12, none, none, No},
        {"Chao1", 9.4, 6.4, 12.4, Se},
        {"iChao1", 9.4, none, none, No},
        {"ACE", 100, 75, 125, Se},
        {"ACE-1", 11.75, none, none, No},
        {"jack1", 200, 150, 250, Se},
        {"jack2", 11.25, none, none, No},
        {"jack_bo", 10.6, none, none, No}}},
      {0,
       {{"census", 12, none, none, No},
        {"plug-in", 12, none, none, No},
        {"Chao1", 9.4, 6.4, 12.4, Se},
        {"iChao1", 9.4, none, none, No},
        {"ACE", 100, 51, 149, Held},
        {"ACE-1", 11.75, none, none, No},
        {"jack1", 200, 150, 250, Se},
        {"jack2", 11.25, none, none, No},
        {"jack_bo", 10.6, none, none, No}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "f1 = " << c.f1);
    row.f1 = c.f1;
    const Verdict verdict = DecideVerdict(row);
    for (size_t i = 0; i < verdict.marks.size(); ++i) {
      const EstimateMark& mark = verdict.marks[i];
      const Mark& expected = c.marks[i];
      SCOPED_TRACE(expected.name);
      EXPECT_EQ(EstimatorName(mark.estimator), expected.name);
      EXPECT_EQ(mark.value, expected.value);
      EXPECT_EQ(mark.low, expected.low);
      EXPECT_EQ(mark.high, expected.high);
      EXPECT_EQ(mark.interval, expected.interval);
    }
  }
}

// The table of intervals drawn as 95% is the study's: every interval that
// contained M in at least 80% of the simulated files of a thinness in
// doc/accuracy.md, and no other.
TEST(DecideVerdict, IntervalsDrawnAs95AreThoseOfTheAccuracyStudy) {
  std::ifstream file(FRQ_ACCURACY_STUDY);
  ASSERT_TRUE(file) << FRQ_ACCURACY_STUDY;
  std::string line;
  while (std::getline(file, line) && line != "## Simulated landscapes, by what the file shows") {
  }
  while (std::getline(file, line) && line != "### Share of files whose interval contains M") {
  }
  std::getline(file, line);  // blank
  std::getline(file, line);
  const auto cells = [](const std::string& row) {
    std::vector<std::string> out;
    std::istringstream in(row);
    for (std::string cell; std::getline(in, cell, '|');) {
      const size_t begin = cell.find_first_not_of(' ');
      out.push_back(begin == std::string::npos
                        ? std::string()
                        : cell.substr(begin, cell.find_last_not_of(' ') - begin + 1));
    }
    return out;
  };
  const std::vector<std::string> head = cells(line);
  std::getline(file, line);  // the rule
  int rows = 0;
  while (std::getline(file, line) && line.rfind("| ", 0) == 0) {
    const std::vector<std::string> row = cells(line);
    ++rows;
    for (const Thinness thinness : {Thinness::Thin, Thinness::Middling, Thinness::Thick}) {
      if (row[1] != ThinnessName(thinness)) continue;
      for (size_t i = 0; i < StudiedIntervalCount; ++i) {
        const auto interval = static_cast<StudiedInterval>(i);
        const size_t at = static_cast<size_t>(
            std::find(head.begin(), head.end(), StudiedIntervalName(interval)) - head.begin());
        ASSERT_LT(at, row.size()) << StudiedIntervalName(interval);
        SCOPED_TRACE(row[1] + ", " + head[at] + ": " + row[at]);
        EXPECT_EQ(DrawnAs95(interval, thinness), std::strtod(row[at].c_str(), nullptr) >= 0.8);
      }
    }
  }
  EXPECT_EQ(rows, 3);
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
      // 10000 = 0.000775.
      {"equal, powerful",
       {10000, 990, 3, 990, 990, 1000, 1001.0, 993.0, 0.4, 0.9, 992.0},
       Conclusion::Enough,
       BestMethod::Census,
       993,
       BasinsReading::Equal},
      // Equal basins read as such, but the range reaches 30% above the
      // census: a census more than 20% low would be inside it. The model.
      {"equal, census low in the range",
       {10000, 990, 3, 990, 990, 1300, 1001.0, 993.0, 0.4, 0.9, 992.0},
       Conclusion::RestartMore,
       BestMethod::Model,
       1001,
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
      // No singleton in 2000 restarts leaves up to qgamma(0.95, 1) / 2000 =
      // 0.0015 of the landing chance unseen: above 0.001, not enough.
      {"few restarts, no singleton",
       {2000, 1000, 0, 1000, 1000, 1000, 1000.0, 1000.0, 0.5, 1, 1000.0},
       Conclusion::RestartMore,
       BestMethod::Census,
       1000,
       BasinsReading::Equal},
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
