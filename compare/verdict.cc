#include "compare/verdict.h"

#include <algorithm>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>

#include "compare/comparison.h"
#include "estimators/equal_basins.h"
#include "estimators/quantiles.h"

namespace frq {

namespace {

constexpr std::string_view EstimatorNames[] = {
    "census", "plug-in", "Chao1", "iChao1", "ACE", "ACE-1", "jack1", "jack2", "jack_bo",
};
static_assert(std::size(EstimatorNames) == EstimatorCount);

VerdictKind KindOf(const ComparisonRow& row) {
  if (!row.more_restarts_c99) return VerdictKind::Unknown;
  if (*row.more_restarts_c99 == 0 && row.more_restarts_g90.value_or(0) == 0) {
    return VerdictKind::Enough;
  }
  return VerdictKind::More;
}

// A value with the normal 95% interval its standard error gives.
EstimateMark WithStandardError(Estimator estimator, std::optional<double> value,
                               std::optional<double> standard_error) {
  EstimateMark mark{estimator, value, std::nullopt, std::nullopt};
  constexpr double Quantile = static_cast<double>(NormalQuantile975);
  if (value && standard_error) {
    mark.low = *value - Quantile * *standard_error;
    mark.high = *value + Quantile * *standard_error;
  }
  return mark;
}

}  // namespace

std::string_view EstimatorName(Estimator estimator) {
  return EstimatorNames[static_cast<size_t>(estimator)];
}

Verdict DecideVerdict(const ComparisonRow& row) {
  const RichnessEstimates& r = row.richness;
  Verdict verdict;
  verdict.kind = KindOf(row);
  // The census as its exact maximiser, in its likelihood-ratio interval.
  EstimateMark census{Estimator::Census, std::nullopt, std::nullopt, std::nullopt};
  if (row.census_interval && !row.census_interval->unbounded) {
    census.value = static_cast<double>(row.census_interval->best);
    census.low = static_cast<double>(row.census_interval->low);
    if (!row.census_interval->high_beyond_range) {
      census.high = static_cast<double>(row.census_interval->high);
    }
  }
  const std::optional<double> plugin =
      row.plugin ? std::optional<double>(*row.plugin) : std::nullopt;
  verdict.marks = {
      census,
      EstimateMark{Estimator::Plugin, plugin, std::nullopt, std::nullopt},
      EstimateMark{Estimator::Chao1, r.chao1, r.chao1_low, r.chao1_high},
      EstimateMark{Estimator::IChao1, r.ichao1, std::nullopt, std::nullopt},
      WithStandardError(Estimator::Ace, r.ace, r.ace_se),
      EstimateMark{Estimator::Ace1, r.ace1, std::nullopt, std::nullopt},
      WithStandardError(Estimator::Jack1, r.jack1, r.jack1_se),
      EstimateMark{Estimator::Jack2, r.jack2, std::nullopt, std::nullopt},
      EstimateMark{Estimator::JackBo, r.jack_bo, std::nullopt, std::nullopt},
  };
  if (row.more_restarts_c99) {
    verdict.effort_end = row.n + static_cast<double>(*row.more_restarts_c99);
  }
  for (const EstimateMark& mark : verdict.marks) {
    if (!mark.value) continue;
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
  if (r.basins == BasinsReading::Equal && in.census_mle) {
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
