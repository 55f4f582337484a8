// The Poisson-lognormal law (Bulmer 1974) by the trapezoidal rule in
// t = ln lambda:
//
//   p(x) = integral of e^(x t - e^t) / x!  phi((t - mu) / sigma) / sigma dt
//        ~ h sum over i of K_x(t_i) phi((t_i - mu) / sigma) / sigma,  t_i = i h.
//
// For each x the integrand is log-concave in t, smooth, and analytic in a
// strip about the real line, where the rule converges geometrically: its
// error stays near exp(-2 pi^2 / (h^2 kappa)), kappa = e^(t*) + 1/sigma^2
// the curvature at the integrand's mode t*, as long as h is at most 0.2
// (the strip of e^(-e^t) is |Im t| < pi/2). The step is the coarsest of
// the tabled steps 1/6, 1/12 and 1/24 with h^2 kappa <= 0.2 for every
// count the evaluation sums (kappa bounded from the largest of them), else
// sqrt(0.2 / kappa); a count whose own integrand is wider sums every 2nd,
// 4th or 8th node where that still meets the budget. That is about 1e-15
// relative in p(x) against mpmath (testing/mixed_poisson_reference.py; the
// unit tests hold it to 1e-13). Each integral is summed from its mode
// outwards until the terms fall below 2^-64 of the mode's (one more is
// taken at each end); by log-concavity those left out fall at least
// geometrically from there.
//
// At the tabled steps the kernels K_x come from tables made once at the
// step 1/24 (t from -200 to 6), read at every node, every 2nd or every
// 4th; elsewhere they are formed node by node. The derivatives in mu come
// from the sums of shifted counts: K_x' = x K_x - (x + 1) K_(x+1), so
// d^k p(x) / d mu^k is formed from the computed p(x), ..., p(x + k), and
// those in ln sigma follow by the heat equation of the normal weight,
// d p / d(sigma^2) = (1/2) d^2 p / d mu^2; S1's telescope. These are
// identities of the integrals, so the derivatives agree with those of the
// computed p(x) to the rule's accuracy, not to the last bit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "estimators/mixed_poisson_family.h"

namespace frq {

class PoissonLognormalQuadrature {
 public:
  PoissonLognormalQuadrature();
  ~PoissonLognormalQuadrature();

  // ln p(x) for the counts asked for (ascending, within 1..tau), S1 =
  // p(1) + ... + p(tau) and, when asked, p(0), with what `order` asks of
  // their derivatives in (mu, ln sigma).
  void Evaluate(long double mu, long double log_sigma, int32_t tau, std::span<const int32_t> counts,
                bool with_zero, Order order, PmfTerms& out);

  // ln p(x) alone.
  long double LnPmf(long double mu, long double log_sigma, int32_t x);

  // The step the last evaluation used, and the nodes it formed.
  long double LastStep() const { return step_; }
  int64_t LastNodes() const { return nodes_; }

 private:
  struct Setup;
  class NodeValues;
  std::unique_ptr<NodeValues> nodes_memory_;
  long double step_ = 0;
  int64_t nodes_ = 0;
};

}  // namespace frq
