#include "estimators/model_columns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "estimators/chao1.h"
#include "estimators/model_fit.h"
#include "input/frequency_classes.h"
#include "testing/landscapes.h"
#include "testing/study_landscapes.h"

namespace frq {
namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// The record the reader makes of these (multiplicity, count) lines.
FrequencyClasses Record(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& counts) {
  return test::ClassesOf(n, counts);
}

std::optional<long double> Coverage(const FrequencyClasses& record) {
  return SampleCoverage(record.n, record.Count(1), record.Count(2));
}

TEST(TauCandidates, TheListUpToTheLargestCountAndThatCount) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> counts;
    std::vector<int32_t> taus;
  };
  const Case cases[] = {
      {"every optimum seen once", {{1, 7}}, {}},
      {"largest count 2", {{1, 4}, {2, 1}}, {2}},
      {"largest count 7", {{1, 4}, {7, 1}}, {3, 4, 5, 6, 7}},
      {"largest count 8, in the list", {{1, 4}, {8, 1}}, {3, 4, 5, 6, 8}},
      {"largest count 99",
       {{1, 4}, {99, 1}},
       {3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 80, 99}},
      {"largest count 5000",
       {{1, 4}, {5000, 1}},
       {3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 80, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TauCandidates(Record(6000, c.counts)), c.taus);
  }
}

// A fit test with no degree of freedom left at any cut is reported as
// untested, never as passed, and gives no model; at_least and the range are
// still given.
TEST(EstimateModelColumns, NoDegreeOfFreedomLeavesTheRecordUntested) {
  struct Case {
    const char* name;
    FrequencyClasses record;
  };
  const Case cases[] = {
      // Too few optima for three cells of 5 expected at the one cut 3.
      {"11 optima", Record(20, {{1, 6}, {2, 3}, {3, 2}})},
      // 16 optima would allow three cells, but nearly all are expected at
      // count 1: the pooled cells are two, and no family is tested.
      {"16 optima, one cell", Record(18, {{1, 14}, {2, 1}, {3, 1}})},
      // No cut at all.
      {"every optimum seen once", Record(50, {{1, 9}})},
  };
  ModelFitter fitter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelColumns columns = EstimateModelColumns(c.record, Coverage(c.record), fitter);
    EXPECT_EQ(columns.no_model, NoModel::Untested);
    EXPECT_FALSE(columns.model.has_value());
    EXPECT_FALSE(columns.extra_c99.has_value());
    EXPECT_GE(columns.at_least, c.record.k);
    EXPECT_LE(columns.range_low, columns.at_least);
    EXPECT_TRUE(columns.extra_c99_high.has_value());
  }
}

// at_least = max(k, floor(k + T / exp(1.645 sqrt(ln(1 + var / T^2))))),
// T and var Chao1's excess and variance; the values are vegan's specpool
// on each record written out as an incidence matrix (unfloored lower ends
// 79.606, 25.468, 24.278):
//   Rscript testing/model_columns_reference.R
// With f1 = 0 there is no excess and at_least is k.
TEST(EstimateModelColumns, AtLeastIsChao1sOneSidedLowerEnd) {
  struct Case {
    FrequencyClasses record;
    long double at_least;
  };
  const Case cases[] = {
      {Record(142, {{1, 31}, {2, 12}, {3, 7}, {4, 4}, {5, 2}, {6, 2}, {7, 1}, {9, 1}, {12, 1}}),
       79},
      {Record(30, {{1, 12}, {2, 4}, {3, 2}, {4, 1}, {6, 1}}), 25},
      {Record(40, {{1, 9}, {3, 2}, {5, 1}}), 24},  // f2 = 0
      {Record(50, {{2, 5}, {3, 4}}), 9},           // f1 = 0
  };
  ModelFitter fitter;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.record.n << ", k = " << c.record.k);
    EXPECT_EQ(EstimateModelColumns(c.record, Coverage(c.record), fitter).at_least, c.at_least);
  }
}

// Equal chances p: the fewest m with 1 - (1 - p)^m >= 0.99, the ceiling of
// ln 0.01 / ln(1 - p) (mpmath, 40 digits: 6.644, 43.709, 458.211,
// 4605167.883, 4605170185985.789, 460517018598806.834), whatever the
// number of optima; beyond 10^15 restarts, infinite. Unequal chances: one
// optimum of chance 0.5 and ten of 0.001, whose coverage is
// (0.5 (1 - 0.5^m) + 0.01 (1 - 0.999^m)) / 0.51: 0.9899999917 at m = 673,
// 0.9900099218 at m = 674 (mpmath).
// A family whose AIC lies more than 2 above the best of the others is left
// unprofiled where its interval cannot change the range: every column is
// then the very one that profiling every passing family gives, on 300
// simulated records of uneven basins, sparse to dense.
TEST(EstimateModelColumns, LeavingAFamilyUnprofiledChangesNoColumn) {
  ModelFitter fast, plain;
  const auto evaluations = [](ModelFitter& fitter) {
    int64_t total = 0;
    for (const Family family :
         {Family::Poisson, Family::NegativeBinomial, Family::Geometric2, Family::Geometric3,
          Family::PoissonLognormal, Family::FixedSizeNegativeBinomial}) {
      total += fitter.Evaluator().Evaluations(family);
    }
    return total;
  };
  int shortened = 0;  // records where the shortcut left a family unprofiled
  uint64_t seed = 1;
  for (const double share : {0.3, 1.0, 3.0}) {
    for (int replicate = 0; replicate < 25; ++replicate) {
      for (const std::vector<double>& weights :
           {test::ZipfWeights(300, 1.5), test::GeometricWeights(300, 1000),
            test::LogNormalWeights(300, 2, seed), test::ZipfWeights(300, 1)}) {
        const auto n = static_cast<int32_t>(share * 300);
        const FrequencyClasses record = test::SimulateClasses(weights, n, ++seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int64_t fast_before = evaluations(fast), plain_before = evaluations(plain);
        const ModelColumns a = EstimateModelColumns(record, Coverage(record), fast);
        const ModelColumns b = EstimateModelColumns(record, Coverage(record), plain, true);
        if (evaluations(fast) - fast_before < evaluations(plain) - plain_before) ++shortened;
        EXPECT_EQ(a.no_model, b.no_model);
        EXPECT_EQ(a.at_least, b.at_least);
        EXPECT_EQ(a.range_low, b.range_low);
        EXPECT_EQ(a.range_high, b.range_high);
        EXPECT_EQ(a.extra_c99, b.extra_c99);
        EXPECT_EQ(a.extra_c99_high, b.extra_c99_high);
        ASSERT_EQ(a.model.has_value(), b.model.has_value());
        if (a.model) {
          EXPECT_EQ(a.model->fit.family, b.model->fit.family);
          EXPECT_EQ(a.model->fit.tau, b.model->fit.tau);
          EXPECT_EQ(a.model->fit.estimate, b.model->fit.estimate);
          EXPECT_EQ(a.model->low, b.model->low);
          EXPECT_EQ(a.model->high, b.model->high);
        }
      }
    }
  }
  // The shortcut is taken, so the comparison is not vacuous.
  EXPECT_GT(shortened, 20);
}

TEST(RestartsForCoverage, FewestRestartsReachingCoverage99) {
  struct Case {
    std::vector<ChanceClass> classes;
    long double restarts;
  };
  const Case cases[] = {
      {{{0.5L, 1}}, 7},
      {{{0.1L, 10}}, 44},
      {{{0.01L, 100}}, 459},
      {{{1e-6L, 3}}, 4605168},
      {{{1e-12L, 1e6L}}, 4605170185986},
      {{{1e-14L, 1}}, 460517018598807},
      {{{1e-15L, 1}}, Infinity},
      {{{1, 1}}, 1},
      {{{0.001L, 10}, {0.5L, 1}}, 674},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first chance " << static_cast<double>(c.classes[0].chance));
    EXPECT_EQ(RestartsForCoverage(c.classes), c.restarts);
  }
}

}  // namespace
}  // namespace frq
