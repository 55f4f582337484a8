#include "compare/verdict.h"

#include <algorithm>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>

#include "compare/comparison.h"
#include "estimators/equal_basins.h"
#include "estimators/quantiles.h"

namespace frq {

namespace {

constexpr std::string_view EstimatorNames[] = {
    "census", "plug-in", "Chao1", "iChao1", "ACE", "ACE-1", "jack1", "jack2", "jack_bo",
};
static_assert(std::size(EstimatorNames) == EstimatorCount);

constexpr std::string_view ThinnessNames[] = {"thin", "middling", "thick"};
constexpr std::string_view StudiedIntervalNames[] = {"census", "chao1 log-normal", "ace ± 1.96 se",
                                                     "jack1 ± 1.96 se"};
static_assert(std::size(StudiedIntervalNames) == StudiedIntervalCount);

// Whether each interval contained M in at least 80% of the study's
// simulated files of a thinness (doc/accuracy.md, "Simulated landscapes,
// by what the file shows", "Share of files whose interval contains M"):
// by thinness, then by StudiedInterval.
constexpr bool HeldAtThinness[3][StudiedIntervalCount] = {
    {false, false, false, false},  // thin: 0.40, 0.49, 0.07, 0.03
    {false, false, false, false},  // middling: 0.09, 0.54, 0.32, 0.22
    {false, false, true, false},   // thick: 0.48, 0.78, 0.96, 0.55
};

// A value with the interval its standard error gives: the normal 95% one
// where the study found it to hold, else one standard error either side.
EstimateMark WithStandardError(Estimator estimator, std::optional<double> value,
                               std::optional<double> standard_error, bool drawn_as_95) {
  EstimateMark mark{estimator, value, std::nullopt, std::nullopt, IntervalKind::None};
  if (!value || !standard_error) return mark;
  const double width =
      drawn_as_95 ? static_cast<double>(NormalQuantile975) * *standard_error : *standard_error;
  mark.low = *value - width;
  mark.high = *value + width;
  mark.interval = drawn_as_95 ? IntervalKind::Confidence95 : IntervalKind::StandardError;
  return mark;
}

std::optional<double> Finite(const std::optional<long double>& value) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return static_cast<double>(*value);
}

}  // namespace

std::string_view EstimatorName(Estimator estimator) {
  return EstimatorNames[static_cast<size_t>(estimator)];
}

Thinness ThinnessOf(int64_t k, int64_t f1) {
  if (2 * f1 > k) return Thinness::Thin;
  if (10 * f1 <= k) return Thinness::Thick;
  return Thinness::Middling;
}

std::string_view ThinnessName(Thinness thinness) {
  return ThinnessNames[static_cast<size_t>(thinness)];
}

bool DrawnAs95(StudiedInterval interval, Thinness thinness) {
  return HeldAtThinness[static_cast<size_t>(thinness)][static_cast<size_t>(interval)];
}

std::string_view StudiedIntervalName(StudiedInterval interval) {
  return StudiedIntervalNames[static_cast<size_t>(interval)];
}

Verdict DecideVerdict(const ComparisonRow& row) {
  const RichnessEstimates& r = row.richness;
  const ModelColumns& models = row.models;
  Verdict verdict;
  verdict.thinness = ThinnessOf(row.k, row.f1);
  const auto drawn = [&](StudiedInterval interval) {
    return DrawnAs95(interval, verdict.thinness);
  };

  // The recommendation, from the columns it is decided by.
  RecommendationInputs in;
  in.n = row.n;
  in.k = row.k;
  in.f1 = row.f1;
  in.at_least = static_cast<double>(models.at_least);
  in.range_low = static_cast<double>(models.range_low);
  in.range_high = static_cast<double>(models.range_high);
  if (models.model) in.model_estimate = static_cast<double>(models.model->fit.estimate);
  if (row.census_interval && !row.census_interval->unbounded) {
    in.census_mle = static_cast<double>(row.census_interval->best);
  }
  in.equal_basins_p = row.equal_basins_p;
  if (row.equal_basins_p) verdict.equal_basins_power = EqualBasinsPower(row.n, row.k);
  in.equal_basins_power = verdict.equal_basins_power;
  in.chao1 = r.chao1;
  verdict.recommendation = Recommend(in);

  // The census as its exact maximiser, in its likelihood-ratio interval
  // where that held.
  EstimateMark census{Estimator::Census, std::nullopt, std::nullopt, std::nullopt,
                      IntervalKind::None};
  if (row.census_interval && !row.census_interval->unbounded) {
    census.value = static_cast<double>(row.census_interval->best);
    if (drawn(StudiedInterval::Census)) {
      census.low = static_cast<double>(row.census_interval->low);
      if (!row.census_interval->high_beyond_range) {
        census.high = static_cast<double>(row.census_interval->high);
      }
      census.interval = IntervalKind::Confidence95;
    }
  }
  EstimateMark chao1 = WithStandardError(Estimator::Chao1, r.chao1, r.chao1_se, false);
  if (drawn(StudiedInterval::Chao1)) {
    chao1 = EstimateMark{Estimator::Chao1, r.chao1, r.chao1_low, r.chao1_high,
                         r.chao1_low ? IntervalKind::Confidence95 : IntervalKind::None};
  }
  const std::optional<double> plugin =
      row.plugin ? std::optional<double>(*row.plugin) : std::nullopt;
  const auto plain = [](Estimator estimator, std::optional<double> value) {
    return EstimateMark{estimator, value, std::nullopt, std::nullopt, IntervalKind::None};
  };
  verdict.marks = {
      census,
      plain(Estimator::Plugin, plugin),
      chao1,
      plain(Estimator::IChao1, r.ichao1),
      WithStandardError(Estimator::Ace, r.ace, r.ace_se, drawn(StudiedInterval::Ace)),
      plain(Estimator::Ace1, r.ace1),
      WithStandardError(Estimator::Jack1, r.jack1, r.jack1_se, drawn(StudiedInterval::Jack1)),
      plain(Estimator::Jack2, r.jack2),
      plain(Estimator::JackBo, r.jack_bo),
  };
  if (const std::optional<double> extra = Finite(models.extra_c99_high)) {
    verdict.effort_end = row.n + *extra;
  } else if (models.extra_c99_high) {
    verdict.effort_end = std::numeric_limits<double>::infinity();
  }
  // No estimate below the optima seen is shown as the lowest or highest.
  for (const EstimateMark& mark : verdict.marks) {
    if (!mark.value || *mark.value < row.k) continue;
    if (!verdict.lowest || *mark.value < verdict.lowest->value) {
      verdict.lowest = RankedEstimate{mark.estimator, *mark.value};
    }
    if (!verdict.highest || *mark.value > verdict.highest->value) {
      verdict.highest = RankedEstimate{mark.estimator, *mark.value};
    }
  }
  return verdict;
}

namespace {

constexpr std::string_view ConclusionWords[] = {"enough", "restart_more", "lower_bound_only"};
constexpr std::string_view BestMethodWords[] = {"at_least", "census_mle", "model", "chao1"};

// Boost.Math reports a domain or range error through its return value and
// errno, never by throwing: the programs throw no exceptions.
using NoThrow = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::errno_on_error>,
    boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
    boost::math::policies::evaluation_error<boost::math::policies::errno_on_error>>;

}  // namespace

std::string_view ConclusionWord(Conclusion conclusion) {
  return ConclusionWords[static_cast<size_t>(conclusion)];
}

std::string_view BestMethodWord(BestMethod method) {
  return BestMethodWords[static_cast<size_t>(method)];
}

double UnseenShareHigh(int32_t n, int32_t f1) {
  // The upper 95% limit of a Poisson mean from f1 events (Garwood 1936):
  // the 0.95 quantile of Gamma(f1 + 1, 1).
  const double limit = boost::math::gamma_p_inv(static_cast<double>(f1) + 1, 0.95, NoThrow());
  return std::min(1.0, limit / n);
}

Recommendation Recommend(const RecommendationInputs& in) {
  Recommendation r;
  r.unseen_share_high = UnseenShareHigh(in.n, in.f1);
  if (in.equal_basins_p) {
    if (*in.equal_basins_p < 0.05) {
      r.basins = BasinsReading::Uneven;
    } else if (in.equal_basins_power >= EqualBasinsPowerFloor) {
      r.basins = BasinsReading::Equal;
    } else {
      r.basins = BasinsReading::TooThin;
    }
  }
  if (std::isinf(in.range_high)) {
    r.conclusion = Conclusion::LowerBoundOnly;
    r.method = BestMethod::AtLeast;
    r.best = in.at_least;
    return r;
  }
  r.conclusion =
      in.range_high * EnoughSeenShare <= in.k && r.unseen_share_high <= EnoughUnseenChance
          ? Conclusion::Enough
          : Conclusion::RestartMore;
  // The census only where the test of equal basins could have told, and
  // where the range puts the census at no less than 80% of its upper end:
  // then, whenever the range holds M, the census is at most 20% below it.
  if (r.basins == BasinsReading::Equal && in.census_mle &&
      *in.census_mle >= CensusShareOfRangeHigh * in.range_high) {
    r.method = BestMethod::Census;
    r.best = *in.census_mle;
  } else if (in.model_estimate && std::isfinite(*in.model_estimate)) {
    r.method = BestMethod::Model;
    r.best = *in.model_estimate;
  } else if (in.chao1) {
    r.method = BestMethod::Chao1;
    r.best = *in.chao1;
  } else {
    r.method = BestMethod::AtLeast;
    r.best = in.at_least;
  }
  // Never outside the range the tool stands behind.
  r.best = std::clamp(r.best, in.range_low, in.range_high);
  return r;
}

}  // namespace frq
