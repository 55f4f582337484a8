// The 95% profile-likelihood interval of N_tau, the optima whose count is at
// most tau, under a fitted family: every real N >= k_tau whose profile
//   l_p(N) = max over theta of h_N(theta)        (model_fit.h, ModelFitter::Full)
// lies within qchisq(0.95, 1) / 2 of its largest value.
//
// The top is found by Newton's method in (theta, N) together, from the fit
// and k_tau S0 / S1. Each end is bracketed from the top outwards, every
// inner maximisation started from its neighbour's theta (for a mixture,
// from its starting points too where another branch of maxima may pass
// that one: see Profile::At), and settled by
// Newton steps on l_p(N) - cut in ln N (the slope of l_p is dh/dN at the
// inner maximum), bisection where a step leaves the bracket, to 1e-10
// relative. The upper end is infinite when l_p stays above the cut up to
// N = max(10^5, 1000 k_tau); the lower end is k_tau when l_p(k_tau) is
// above the cut.
#pragma once

#include "estimators/model_fit.h"

namespace frq {

struct ProfileInterval {
  long double low = 0;
  long double high = 0;  // infinite when unbounded
  Vector theta_high{};   // the inner maximiser at the upper end (when finite)
};

// The interval of a fit; [k_tau, infinity) where N_tau (at the face, for a
// limit) exceeds 10^12, and infinite above for a limit where p(0) -> 1.
// `starts_everywhere`: a mixture's starting points are run at every point
// of the profile (the plain search, for tests).
ProfileInterval ProfileLikelihoodInterval(ModelFitter& fitter, const FamilyFit& fit,
                                          const CutCounts& cut, bool starts_everywhere = false);

// The largest N the upper end is searched up to.
long double ProfileCap(const CutCounts& cut);

}  // namespace frq
