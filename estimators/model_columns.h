// What the mixed-Poisson models say of a record (model_fit.h,
// model_profile.h), as frq-compare's columns give it:
//
// - the model: the families are fitted at the cut-offs tau of TauCandidates
//   from the largest down, each started also from its fit at the cut
//   before, and the first tau where a family passes the fit test is taken;
//   among the families passing there, the one of lowest AIC. Its estimate
//   of the optima is those seen more than tau times plus k_tau S0 / S1,
//   with the 95% profile-likelihood interval of the optima up to tau;
// - at_least: the one-sided 95% lower end of Chao1's log-normal interval
//   (Chao 1987), never below k;
// - the range: Chao1's 95% interval joined with the intervals of the
//   passing models and of a reference spread (a negative binomial of size
//   1/4) by the rules of RangeOf, unbounded where the data cannot bound
//   the number of optima;
// - the efforts: the restarts to add for an expected coverage of 0.99 under
//   the chosen model (at its estimate), and the most the range allows.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "estimators/model_fit.h"
#include "estimators/model_profile.h"
#include "input/frequency_classes.h"

namespace frq {

// {3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 80, 100} up to the
// largest count c_max, and c_max itself when it is from 2 to 99 and not
// among them; ascending. Empty when every optimum was seen once.
std::vector<int32_t> TauCandidates(const FrequencyClasses& record);

// Why a record has no model.
enum class NoModel : uint8_t {
  None,      // it has one
  Untested,  // no cut leaves the fit test a degree of freedom for any family
  Rejected,  // every family tested failed
};

// A fit that enters the range, with its interval (whole optima, those
// above tau included) and the fewest restarts for coverage 0.99 at its
// estimate and at its interval's upper end.
struct ProfiledFit {
  FamilyFit fit;
  long double low = 0;
  long double high = 0;           // infinite when unbounded
  long double restarts = 0;       // n99 at the estimate (infinite when it is)
  long double restarts_high = 0;  // n99 at the upper end (infinite when it is)
};

struct ModelColumns {
  NoModel no_model = NoModel::Untested;
  std::optional<ProfiledFit> model;  // the chosen fit, when one passes
  long double at_least = 0;
  long double range_low = 0;
  long double range_high = 0;                 // infinite when unbounded
  std::optional<long double> extra_c99;       // n99 - n under the model (infinite or none)
  std::optional<long double> extra_c99_high;  // none for k = 0
};

// The coverage is frq-compare's (none for n = 1: no rule then bounds the
// range). Uses `fitter`'s working memory. `profile_every_passing` profiles
// every family that passes, the straightforward way the shortcut (a
// family whose interval cannot matter left unprofiled) is held to.
ModelColumns EstimateModelColumns(const FrequencyClasses& record,
                                  std::optional<long double> coverage, ModelFitter& fitter,
                                  bool profile_every_passing = false);

// The fewest restarts m >= 1 after which the expected coverage
// sum p_i (1 - (1 - p_i)^m) / sum p_i reaches 0.99, for chances p_i given
// as `count` optima of chance `chance` each; infinite beyond 10^15.
struct ChanceClass {
  long double chance = 0;
  long double count = 0;
};
long double RestartsForCoverage(std::vector<ChanceClass> classes);

}  // namespace frq
