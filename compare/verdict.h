// What a file's numbers say, decided once for every output: whether it has
// enough restarts, the estimates of the number of optima to show, each
// with the 95% interval it has, and the lowest and highest of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace frq {

struct ComparisonRow;  // compare/comparison.h

// In the order the report counts and sorts them.
enum class VerdictKind {
  Enough,   // coverage 0.99 and 0.9 Chao1 reached
  More,     // extra restarts needed for one of them
  Unknown,  // the coverage cannot be extrapolated (no optimum found twice)
};

// The estimators of the number of optima shown beside each other, in the
// order drawn.
enum class Estimator { Census, Plugin, Chao1, IChao1, Ace, Ace1, Jack1, Jack2, JackBo };
inline constexpr size_t EstimatorCount = 9;

// "census", "plug-in", "Chao1", "iChao1", "ACE", "ACE-1", "jack1",
// "jack2", "jack_bo".
std::string_view EstimatorName(Estimator estimator);

// An estimate as shown: its value when the row has one, and its 95%
// interval when it has one: the census as its exact maximiser in its
// likelihood interval (no upper end beyond the range the ends are decided
// in), Chao1 in its log-normal interval, ACE and jack1 as the value
// +- NormalQuantile975 standard errors, the others without.
struct EstimateMark {
  Estimator estimator = Estimator::Census;
  std::optional<double> value;
  std::optional<double> low;
  std::optional<double> high;
};

struct RankedEstimate {
  Estimator estimator = Estimator::Census;
  double value = 0;
};

struct Verdict {
  VerdictKind kind = VerdictKind::Unknown;
  std::array<EstimateMark, EstimatorCount> marks;  // by Estimator
  // The lowest and the highest value among the marks, the first in their
  // order on a tie; none when no estimate has a value.
  std::optional<RankedEstimate> lowest;
  std::optional<RankedEstimate> highest;
  // The restarts in all that the suggested effort reaches, n plus
  // more_restarts_c99, which the plots' x axes reach for; none when no
  // effort can be suggested. A double, which may be infinite.
  std::optional<double> effort_end;
};

// The verdict of a row whose estimates and efforts are filled in.
Verdict DecideVerdict(const ComparisonRow& row);

// ---------------------------------------------------------------------------
// What the tool recommends: the verdict column, the one number it stands
// behind and how the test of equal basins is read. The rules are those the
// accuracy study (doc/accuracy.md) measured; each is a function of the
// values below alone, so that the CSV, the report and the study read the
// same decision.

// The CSV's verdict.
enum class Conclusion {
  Enough,          // at most 5% of the optima can remain unseen, and the
                   // unseen share of the landing chance is at most 1%
  RestartMore,     // neither
  LowerBoundOnly,  // the data cannot bound the number from above
};
// "enough", "restart_more", "lower_bound_only".
std::string_view ConclusionWord(Conclusion conclusion);

// How the test of equal basins reads for a file.
enum class BasinsReading {
  Untested,  // no p-value (counts that contradict n or k)
  Uneven,    // rejected at 5%
  TooThin,   // not rejected, but the test's power is below 0.8: it tells
             // nothing
  Equal,     // not rejected by a test of power at least 0.8
};

// Where the recommended number comes from.
enum class BestMethod { AtLeast, Census, Model, Chao1 };

// The values the recommendation is decided from.
struct RecommendationInputs {
  int32_t n = 0;
  int32_t k = 0;
  int32_t f1 = 0;
  double at_least = 0;
  double range_low = 0;
  double range_high = 0;                 // may be infinite
  std::optional<double> model_estimate;  // of the chosen model, when one fits (may be infinite)
  std::optional<double> census_mle;      // finite, for k < n
  std::optional<double> equal_basins_p;
  double equal_basins_power = 0;
  std::optional<double> chao1;
};

struct Recommendation {
  Conclusion conclusion = Conclusion::RestartMore;
  double best = 0;
  BestMethod method = BestMethod::AtLeast;
  BasinsReading basins = BasinsReading::Untested;
  // A 95% upper bound on the unseen share of the landing chance, 1 - the
  // sample coverage: the one-sided 95% Poisson upper limit of f1 over n,
  // qgamma(0.95, f1 + 1) / n, at most 1 (f1 / n is Good's estimate of it,
  // and the coverage estimate lies below it).
  double unseen_share_high = 1;
};

// The share of the optima that may remain unseen for `enough`, and the
// unseen share of the landing chance it allows.
inline constexpr double EnoughSeenShare = 0.95;
inline constexpr double EnoughUnseenChance = 0.01;

Recommendation Recommend(const RecommendationInputs& inputs);

// qgamma(0.95, f1 + 1) / n, at most 1, for n >= 1.
double UnseenShareHigh(int32_t n, int32_t f1);

}  // namespace frq
