#include "estimators/model_columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "estimators/chao1.h"
#include "estimators/ext_math.h"
#include "estimators/fewest_reaching.h"
#include "estimators/quantiles.h"
#include "estimators/special_functions.h"

namespace frq {

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

constexpr int32_t Cuts[] = {3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 80, 100};

// The efforts: the coverage aimed at, and the most restarts counted.
constexpr long double CoverageAim = 0.99L;
constexpr long double MostRestarts = 1e15L;

// The rules of the range (RangeOf), thresholds on the coverage C and AIC
// margins, each measured on the simulated and enumerated sets:
//   an unbounded passing family as good as the bounded ones (AIC within 0
//   of their best) makes the range unbounded below C = 0.9, one better by
//   3 up to C = 0.96, none above;
constexpr long double UnboundedCoverage = 0.9L;
constexpr long double UnboundedMargin = 0;
constexpr long double BetterCoverage = 0.96L;
constexpr long double BetterMargin = 3;
//   when every passing family is unbounded, the reference bounds the
//   range from C = 0.95;
constexpr long double ReferenceBoundsCoverage = 0.95L;
//   bounded families within 2 of the best AIC are joined;
constexpr long double AicWindow = 2;
//   the reference is joined, when it passes its test, below C = 0.98
//   (below 0.95 instead, the simulated dense files of the accuracy study
//   held M in 94.6% of them, 88% of the geometric ones of ratio 1000; at
//   0.98, 95.5% and 93%, the median width 0.37 M against 0.40 M);
constexpr long double ReferenceJoinCoverage = 0.98L;
//   with no family other than the Poisson passing: from C = 0.9 the
//   reference is joined when it passes, from C = 0.3 whether it passes or
//   not, below that the range is unbounded.
constexpr long double PoorCoverage = 0.9L;
constexpr long double LeastCoverage = 0.3L;

// ln of the upper 1% of uncovered chance.
long double LnMiss() {
  static const long double value = Ln(1 - CoverageAim);
  return value;
}

// The fewest total restarts T >= 1 for which reached(T) holds, by
// doubling from 1 and then halving the bracket; infinite when T would pass
// MostRestarts. reached must be monotone.
template <typename Reached>
long double FewestRestarts(Reached reached) {
  if (reached(1)) return 1;
  long double low = 1;
  long double high = 2;
  while (!reached(high)) {
    low = high;
    high *= 2;
    if (high > MostRestarts) return Infinity;
  }
  while (high - low > 1) {
    const long double middle = std::floor((low + high) / 2);
    if (reached(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

// The fewest total restarts after which the expected coverage reaches 0.99
// when the N_tau / S0 optima of the fitted population have rates lambda
// per n restarts from the family's mixing law:
//   1 - coverage(T) = (N_tau / (n S0)) E[lambda e^(-lambda T / n)],
// and E[lambda e^(-lambda t)] = P_t(X = 1) / t for the family with every
// rate multiplied by t. The uncovered share falls with T; where it meets
// 0.01 is found in ln T by the secant method within a bracket, and the
// whole number beside it settled by FewestReaching.
long double ModelRestarts(ModelFitter& fitter, Family family, const Vector& theta, int32_t tau,
                          long double optima, int32_t n) {
  if (!std::isfinite(optima)) return Infinity;
  long double ln_share, ln_s0;
  fitter.Shares(family, tau, theta, ln_share, ln_s0);
  const long double ln_n = Ln(static_cast<long double>(n));
  const long double scale = Ln(optima) - ln_s0 - ln_n;
  // ln of the uncovered share over 0.01 after e^u restarts in all.
  auto excess = [&](long double u) {
    const long double ln_t = u - ln_n;
    const long double ln_one = fitter.LnPmfOneScaled(family, theta, ln_t);
    if (!(ln_one > -Infinity)) return -Infinity;
    return scale + ln_one - ln_t - LnMiss();
  };
  auto reached = [&](long double total) { return !(excess(Ln(total)) > 0); };
  if (reached(1)) return 1;
  const long double most = Ln(MostRestarts);
  if (!reached(MostRestarts)) return Infinity;
  // Regula falsi (Illinois) on ln T in [0, ln 10^15] to a tenth of a
  // restart or so, then the whole number.
  long double low = 0, high = most;
  long double f_low = excess(low), f_high = excess(high);
  if (!std::isfinite(f_high)) f_high = -1;
  long double guess = ln_n;
  int side = 0;
  for (int iteration = 0; iteration < 60 && high - low > 1e-4L; ++iteration) {
    guess = (low * f_high - high * f_low) / (f_high - f_low);
    if (!(guess > low && guess < high)) guess = (low + high) / 2;
    long double f = excess(guess);
    if (!std::isfinite(f)) f = -1;
    if (f > 0) {
      low = guess;
      f_low = f;
      if (side == 1) f_high /= 2;
      side = 1;
    } else {
      high = guess;
      f_high = f;
      if (side == -1) f_low /= 2;
      side = -1;
    }
  }
  return FewestReaching(Exp(high), reached);
}

// The fit of the family at tau, its interval and efforts.
ProfiledFit Profiled(ModelFitter& fitter, const FamilyFit& fit, const CutCounts& cut, int32_t n) {
  ProfiledFit profiled;
  profiled.fit = fit;
  const ProfileInterval interval = ProfileLikelihoodInterval(fitter, fit, cut);
  profiled.low = cut.above + interval.low;
  profiled.high = cut.above + interval.high;
  profiled.restarts = ModelRestarts(fitter, fit.family, fit.theta, cut.tau, fit.optima, n);
  profiled.restarts_high =
      std::isfinite(interval.high)
          ? ModelRestarts(fitter, fit.family, interval.theta_high, cut.tau, interval.high, n)
          : Infinity;
  return profiled;
}

// Whether a family can be tested at all on these counts: its cells (at
// most tau, and at most one per 5 optima expected) leave a degree of
// freedom.
bool Testable(Family family, const CutCounts& cut) {
  const long double cells =
      std::min<long double>(cut.tau, std::max(1.0L, std::floor(cut.seen / 5)));
  return cells - 1 - ParameterCount(family) > 0;
}

// A fit whose family reached its Poisson limit stands for the Poisson fit
// at the same cut (same likelihood, estimate and interval), with its own
// number of parameters in the AIC and the fit test.
FamilyFit AsPoisson(const FamilyFit& fit, const FamilyFit& poisson) {
  FamilyFit same = poisson;
  same.family = fit.family;
  same.theta = fit.theta;
  same.limit = fit.limit;
  same.aic = -2 * poisson.log_likelihood + 2 * ParameterCount(fit.family);
  same.degrees = poisson.degrees - (ParameterCount(fit.family) - 1);
  same.p_value.reset();
  if (same.degrees > 0) same.p_value = ChiSquareUpperTail(poisson.statistic, same.degrees);
  return same;
}

struct Joined {
  long double low = 0;
  long double high = 0;
  std::vector<const ProfiledFit*> used;  // the fits whose intervals entered
};

// The range: Chao1's interval [low, high] joined with the
// passing fits (`passing`, in family order) and the reference, by the
// coverage C.
Joined RangeOf(long double chao1_low, long double chao1_high,
               const std::vector<ProfiledFit>& passing, const ProfiledFit* reference,
               long double coverage) {
  Joined joined{chao1_low, chao1_high, {}};
  const ProfiledFit* poisson = nullptr;
  std::vector<const ProfiledFit*> rich;
  for (const ProfiledFit& fit : passing) {
    if (fit.fit.family == Family::Poisson) {
      poisson = &fit;
    } else {
      rich.push_back(&fit);
    }
  }
  const bool reference_passes = reference && reference->fit.Passes();
  if (!rich.empty()) {
    std::vector<const ProfiledFit*> bounded;
    for (const ProfiledFit* fit : rich) {
      if (std::isfinite(fit->high)) bounded.push_back(fit);
    }
    if (!bounded.empty()) {
      long double best = Infinity;
      for (const ProfiledFit* fit : bounded) best = std::min(best, fit->fit.aic);
      std::optional<long double> margin;
      if (coverage < UnboundedCoverage) {
        margin = UnboundedMargin;
      } else if (coverage < BetterCoverage) {
        margin = -BetterMargin;
      }
      if (margin) {
        for (const ProfiledFit* fit : rich) {
          if (!std::isfinite(fit->high) && fit->fit.aic <= best + *margin) {
            bounded.clear();
            break;
          }
        }
      }
    }
    if (bounded.empty()) {
      for (const ProfiledFit* fit : rich) joined.low = std::min(joined.low, fit->low);
      bool any_bounded = false;
      for (const ProfiledFit* fit : rich) any_bounded = any_bounded || std::isfinite(fit->high);
      if (coverage >= ReferenceBoundsCoverage && reference && std::isfinite(reference->high) &&
          !any_bounded) {
        joined.low = std::min(joined.low, reference->low);
        joined.high = std::max(joined.high, reference->high);
        joined.used = {reference};
        return joined;
      }
      joined.high = Infinity;
      joined.used = rich;
      return joined;
    }
    long double best = Infinity;
    for (const ProfiledFit* fit : bounded) best = std::min(best, fit->fit.aic);
    for (const ProfiledFit* fit : bounded) {
      if (fit->fit.aic <= best + AicWindow) joined.used.push_back(fit);
    }
    if (poisson) joined.used.push_back(poisson);
    if (coverage < ReferenceJoinCoverage && reference_passes) joined.used.push_back(reference);
  } else {
    if (poisson) joined.used.push_back(poisson);
    if (coverage >= PoorCoverage && reference_passes) joined.used.push_back(reference);
    if (coverage < PoorCoverage) {
      if (coverage >= LeastCoverage && reference) {
        joined.used.push_back(reference);
      } else {
        joined.high = Infinity;
      }
    }
  }
  for (const ProfiledFit* fit : joined.used) {
    joined.low = std::min(joined.low, fit->low);
    joined.high = std::max(joined.high, fit->high);
  }
  return joined;
}

}  // namespace

std::vector<int32_t> TauCandidates(const FrequencyClasses& record) {
  std::vector<int32_t> taus;
  if (record.classes.empty()) return taus;
  const int32_t largest = record.classes.back().visits;
  for (const int32_t tau : Cuts) {
    if (tau <= largest) taus.push_back(tau);
  }
  if (largest >= 2 && largest < Cuts[std::size(Cuts) - 1] &&
      std::find(std::begin(Cuts), std::end(Cuts), largest) == std::end(Cuts)) {
    taus.push_back(largest);
    std::sort(taus.begin(), taus.end());
  }
  return taus;
}

long double RestartsForCoverage(std::vector<ChanceClass> classes) {
  // Ascending chances; from some class on every term has reached its
  // chance (1 - p)^m < 2^-70 within a few units of the sum's rounding.
  std::erase_if(classes, [](const ChanceClass& c) { return !(c.chance > 0) || !(c.count > 0); });
  if (classes.empty()) return 0;
  std::sort(classes.begin(), classes.end(),
            [](const ChanceClass& a, const ChanceClass& b) { return a.chance < b.chance; });
  const size_t count = classes.size();
  std::vector<long double> ln_miss(count);           // ln(1 - p)
  std::vector<long double> mass_from(count + 1, 0);  // sum of p count over classes i..
  long double total = 0;
  for (size_t i = count; i-- > 0;) {
    const long double chance = std::min(classes[i].chance, 1 - 1e-16L);
    ln_miss[i] = std::log1p(-chance);
    mass_from[i] = mass_from[i + 1] + classes[i].chance * classes[i].count;
  }
  total = mass_from[0];
  return FewestRestarts([&](long double m) {
    // Classes whose miss chance (1 - p)^m is below 2^-70 count whole: the
    // first of them by bisection (ln(1 - p) descends).
    const long double limit = -70 * 0.6931471805599453094L / m;
    const size_t whole =
        static_cast<size_t>(std::partition_point(ln_miss.begin(), ln_miss.end(),
                                                 [&](long double value) { return value > limit; }) -
                            ln_miss.begin());
    long double covered = mass_from[whole];
    for (size_t i = 0; i < whole; ++i) {
      covered += classes[i].chance * classes[i].count * -std::expm1(m * ln_miss[i]);
    }
    return covered / total >= CoverageAim;
  });
}

ModelColumns EstimateModelColumns(const FrequencyClasses& record,
                                  std::optional<long double> coverage_estimate, ModelFitter& fitter,
                                  bool profile_every_passing) {
  ModelColumns columns;
  const long double n = record.n;
  const long double k = record.k;
  const long double f1 = record.Count(1);
  const long double f2 = record.Count(2);
  // n = 1: the coverage is unknown, below every threshold of the rules.
  const long double coverage = coverage_estimate.value_or(0);

  // Chao1's excess and variance (negative only for counts that contradict
  // k: taken as 0 here), its 95% interval and its one-sided 95% lower end.
  const long double excess = Chao1Excess(n, f1, f2);
  const long double variance = std::max(0.0L, Chao1Variance(n, k, f1, f2));
  const Chao1Interval chao1 = Chao1LogNormalInterval(k, excess, variance, NormalQuantile975);
  const Chao1Interval one_sided = Chao1LogNormalInterval(k, excess, variance, NormalQuantile95);
  columns.at_least = std::max(k, std::floor(one_sided.low));

  // The fits, from the largest cut down to the first where a family passes.
  const std::vector<int32_t> taus = TauCandidates(record);
  std::array<std::optional<Vector>, std::size(ModelFamilies)> warm;
  std::vector<FamilyFit> chosen;
  CutCounts chosen_cut;
  bool tested = false;
  // Every starting point at the first cut fitted and wherever a family
  // passes; between them the fit at the cut before starts the search
  // alone (on the 1788 files of the tuning and validation sets of the
  // construction this changes no family, cut or estimate chosen, and
  // takes a third of the time).
  bool first_cut = true;
  for (auto tau = taus.rbegin(); tau != taus.rend(); ++tau) {
    const CutCounts cut = CutAt(record, *tau);
    if (cut.seen == 0) continue;
    auto fit_all = [&](bool warm_only) {
      std::vector<FamilyFit> fits;
      std::optional<FamilyFit> poisson;
      for (size_t f = 0; f < std::size(ModelFamilies); ++f) {
        const Family family = ModelFamilies[f];
        if (!Testable(family, cut)) continue;
        FamilyFit fit = fitter.Fit(family, cut, warm[f] ? &*warm[f] : nullptr, warm_only);
        warm[f] = fit.theta;
        if ((fit.limit == FitLimit::NbIsPoisson || fit.limit == FitLimit::PlnIsPoisson) &&
            poisson) {
          fit = AsPoisson(fit, *poisson);
        }
        tested = tested || fit.p_value.has_value();
        fits.push_back(fit);
        if (family == Family::Poisson) poisson = fit;
      }
      return fits;
    };
    auto any_passes = [](const std::vector<FamilyFit>& fits) {
      return std::any_of(fits.begin(), fits.end(),
                         [](const FamilyFit& fit) { return fit.Passes(); });
    };
    std::vector<FamilyFit> fits = fit_all(!first_cut);
    if (!first_cut && any_passes(fits)) fits = fit_all(false);
    first_cut = false;
    if (any_passes(fits)) {
      chosen = fits;
      chosen_cut = cut;
      break;
    }
  }

  // The passing fits with their intervals, the chosen model, and the
  // reference at the chosen cut (or the smallest, when none passes).
  //
  // A passing family other than the Poisson whose AIC is more than
  // AicWindow above the least AIC among them is profiled only where its
  // interval can matter. It cannot when a family of that least AIC,
  // A, is bounded and no unbounded family within AicWindow of A forces
  // the range open: then RangeOf's lowest bounded AIC is A, its test of
  // unbounded families (AIC at most A + UnboundedMargin or A -
  // BetterMargin, both at most A) looks only at families of AIC A, the
  // range joins the bounded families of AIC up to A + AicWindow, and the
  // model chosen has the least AIC of all. The range and every column
  // are then those of the profiles of all of them; where the condition
  // fails, the others are profiled too.
  std::vector<ProfiledFit> passing;
  std::vector<const FamilyFit*> later;  // passing, not yet profiled
  long double least_rich_aic = Infinity;
  for (const FamilyFit& fit : chosen) {
    if (fit.Passes() && fit.family != Family::Poisson) {
      least_rich_aic = std::min(least_rich_aic, fit.aic);
    }
  }
  auto profile = [&](const FamilyFit& fit) {
    // A Poisson limit is profiled as the Poisson fit it stands for.
    FamilyFit profiled_as = fit;
    if (fit.limit == FitLimit::NbIsPoisson || fit.limit == FitLimit::PlnIsPoisson) {
      for (const FamilyFit& other : chosen) {
        if (other.family == Family::Poisson) {
          profiled_as.family = Family::Poisson;
          profiled_as.theta = other.theta;
        }
      }
    }
    ProfiledFit profiled = Profiled(fitter, profiled_as, chosen_cut, record.n);
    profiled.fit = fit;
    return profiled;
  };
  for (const FamilyFit& fit : chosen) {
    if (!fit.Passes()) continue;
    if (!profile_every_passing && fit.family != Family::Poisson &&
        fit.aic > least_rich_aic + AicWindow) {
      later.push_back(&fit);
      continue;
    }
    passing.push_back(profile(fit));
  }
  if (!later.empty()) {
    bool least_bounded = false;
    bool forced_open = false;
    for (const ProfiledFit& fit : passing) {
      if (fit.fit.family == Family::Poisson || fit.fit.aic != least_rich_aic) continue;
      if (std::isfinite(fit.high)) least_bounded = true;
    }
    for (const ProfiledFit& fit : passing) {
      if (fit.fit.family == Family::Poisson || std::isfinite(fit.high)) continue;
      // An unbounded family of the least AIC may open the range below
      // coverage 0.96 (where its AIC is compared with A + UnboundedMargin
      // or A - BetterMargin): then every family is profiled.
      if (fit.fit.aic <= least_rich_aic && coverage < BetterCoverage) forced_open = true;
    }
    if (!least_bounded || forced_open) {
      // Profiled in the order of the fits, as without the shortcut.
      passing.clear();
      for (const FamilyFit& fit : chosen) {
        if (fit.Passes()) passing.push_back(profile(fit));
      }
    }
  }
  if (!passing.empty()) {
    const ProfiledFit* best = &passing.front();
    for (const ProfiledFit& fit : passing) {
      if (fit.fit.aic < best->fit.aic) best = &fit;
    }
    columns.model = *best;
    columns.no_model = NoModel::None;
  } else {
    columns.no_model = tested ? NoModel::Rejected : NoModel::Untested;
  }
  std::optional<ProfiledFit> reference;
  if (!taus.empty()) {
    const CutCounts cut = chosen.empty() ? CutAt(record, taus.front()) : chosen_cut;
    if (cut.seen > 0) {
      const FamilyFit fit = fitter.Fit(Family::FixedSizeNegativeBinomial, cut, nullptr);
      reference = Profiled(fitter, fit, cut, record.n);
    }
  }

  // The range.
  const Joined joined =
      RangeOf(chao1.low, chao1.high, passing, reference ? &*reference : nullptr, coverage);
  columns.range_low = std::max(k, std::floor(joined.low));
  columns.range_high =
      std::isfinite(joined.high) ? std::max(k, std::ceil(joined.high - 1e-9L)) : Infinity;

  // The efforts.
  if (columns.model) {
    const long double restarts = columns.model->restarts;
    columns.extra_c99 = std::isfinite(restarts) ? std::max(0.0L, restarts - n) : Infinity;
  }
  if (record.k >= 1) {
    long double most = Infinity;
    if (std::isfinite(columns.range_high)) {
      // The range alone: the seen optima keep chances C c / n, and
      // range_high - k unseen ones share 1 - C equally (the least
      // favourable spread of that mass while each chance is below 2 / T).
      std::vector<ChanceClass> classes;
      for (const FrequencyClass& entry : record.classes) {
        classes.push_back({coverage * entry.visits / n, static_cast<long double>(entry.optima)});
      }
      const long double unseen = columns.range_high - k;
      if (unseen > 0 && coverage < 1) classes.push_back({(1 - coverage) / unseen, unseen});
      most = RestartsForCoverage(classes);
      for (const ProfiledFit* fit : joined.used) {
        most = std::max(most, fit->restarts);
        if (std::isfinite(fit->high)) most = std::max(most, fit->restarts_high);
      }
    }
    columns.extra_c99_high = std::isfinite(most) ? std::max(0.0L, most - n) : Infinity;
  }
  return columns;
}

}  // namespace frq
