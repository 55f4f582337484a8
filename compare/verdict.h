// What a file's numbers say, decided once for every output: its verdict
// (enough, restart more, or a lower bound only), the one number the tool
// recommends, how the test of equal basins reads, the estimates to show
// with the intervals the accuracy study lets them claim, and the lowest and
// highest of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace frq {

struct ComparisonRow;  // compare/comparison.h

// The estimators of the number of optima shown beside each other, in the
// order drawn.
enum class Estimator { Census, Plugin, Chao1, IChao1, Ace, Ace1, Jack1, Jack2, JackBo };
inline constexpr size_t EstimatorCount = 9;

// "census", "plug-in", "Chao1", "iChao1", "ACE", "ACE-1", "jack1",
// "jack2", "jack_bo".
std::string_view EstimatorName(Estimator estimator);

// How a file's restarts sampled its landscape, as the file itself shows
// it: most optima seen once (f1 > k/2), at most a tenth (f1 <= k/10), or
// between. The accuracy study (doc/accuracy.md) groups its files by it,
// and an interval is drawn as 95% only where it held in the study's files
// of the same thinness.
enum class Thinness { Thin, Middling, Thick };
Thinness ThinnessOf(int64_t k, int64_t f1);
// "thin", "middling", "thick".
std::string_view ThinnessName(Thinness thinness);

// What an estimate's interval claims.
enum class IntervalKind : uint8_t {
  None,           // no interval drawn
  Confidence95,   // it contained M in at least 80% of the study's files of
                  // the file's thinness: drawn as a 95% interval
  StandardError,  // the value +- one standard error, which claims no coverage
};

// The intervals whose coverage the study measures, and whether each was
// drawn as 95% at a thinness: from doc/accuracy.md's table "Share of files
// whose interval contains M" of the simulated files by what the file
// shows (the test of this table reads it there).
enum class StudiedInterval { Census, Chao1, Ace, Jack1 };
inline constexpr size_t StudiedIntervalCount = 4;
bool DrawnAs95(StudiedInterval interval, Thinness thinness);
// The study's name of the interval: "census", "chao1 log-normal",
// "ace ± 1.96 se", "jack1 ± 1.96 se".
std::string_view StudiedIntervalName(StudiedInterval interval);

// An estimate as shown: its value when the row has one, and the interval
// drawn round it: the census's likelihood interval (its exact maximiser;
// no upper end beyond the range the ends are decided in), Chao1's
// log-normal interval, ACE and jack1 as the value +- NormalQuantile975
// standard errors where the study found them to hold at the file's
// thinness; else Chao1, ACE and jack1 as +- one standard error, the census
// without one.
struct EstimateMark {
  Estimator estimator = Estimator::Census;
  std::optional<double> value;
  std::optional<double> low;
  std::optional<double> high;
  IntervalKind interval = IntervalKind::None;
};

struct RankedEstimate {
  Estimator estimator = Estimator::Census;
  double value = 0;
};

// ---------------------------------------------------------------------------
// What the tool recommends: the verdict column, the one number it stands
// behind and how the test of equal basins is read. The rules are those the
// accuracy study (doc/accuracy.md) measured; each is a function of the
// values below alone, so that the CSV, the report and the study read the
// same decision.

// The CSV's verdict.
enum class Conclusion {
  Enough,          // at most 5% of the optima can remain unseen, and the
                   // unseen share of the landing chance is at most 0.1%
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
// "at_least", "census_mle", "model", "chao1".
std::string_view BestMethodWord(BestMethod method);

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
// 0.001 rather than 0.01: in the accuracy study, on real landscapes with
// basins far smaller than 1/n, 56 of 9646 files would be enough at 0.01
// with fewer than 90% of their optima seen (500 restarts, no singleton:
// a bound of 0.006), and none at 0.001.
inline constexpr double EnoughUnseenChance = 0.001;

// The census is recommended only when it is at least this share of the
// range's upper end (and the basins read equal).
inline constexpr double CensusShareOfRangeHigh = 0.8;

Recommendation Recommend(const RecommendationInputs& inputs);

// qgamma(0.95, f1 + 1) / n, at most 1, for n >= 1.
double UnseenShareHigh(int32_t n, int32_t f1);

// What a file's numbers say, for every output.
struct Verdict {
  Recommendation recommendation;  // the verdict column, best and how the basins read
  double equal_basins_power = 0;  // EqualBasinsPower(n, k), 0 without a p-value
  Thinness thinness = Thinness::Thin;
  std::array<EstimateMark, EstimatorCount> marks;  // by Estimator
  // The lowest and the highest value among the marks not below k, the
  // first in their order on a tie; none when no estimate has one.
  std::optional<RankedEstimate> lowest;
  std::optional<RankedEstimate> highest;
  // The restarts in all that the effort's upper end reaches, n plus
  // model_c99_high, which the plots' x axes reach for; none when no effort
  // can be given. A double, which may be infinite.
  std::optional<double> effort_end;
};

// The verdict of a row whose estimates, models and efforts are filled in.
Verdict DecideVerdict(const ComparisonRow& row);

}  // namespace frq
