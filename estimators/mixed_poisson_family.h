// The mixed-Poisson families that model the visit counts of the optima: a
// count X given a rate lambda is Poisson(lambda), and lambda follows the
// family's mixing law. For a parameter vector theta (unconstrained: logs
// of means, sizes and spreads, log-odds of weights) an evaluator gives what
// a likelihood of counts cut at tau needs: ln p(x) for the counts asked
// for, ln p(0), and ln S1 with S1 = p(1) + ... + p(tau), each with its
// gradient and its second derivatives in theta.
//
//   pois  a = ln lambda                      p(x) = e^-lambda lambda^x / x!
//   nb    (a = ln mu, b = ln r)              negative binomial of mean mu, size r
//   geo2  (a1, a2, beta2), geo3 (a1..a3, beta2, beta3): a mixture of
//         geometric laws of means e^aj (Poisson mixed by exponentials),
//         weights softmax(0, beta2, ..)
//   pln   (mu, s = ln sigma)                 Poisson-lognormal (Bulmer 1974):
//                                            ln lambda ~ Normal(mu, sigma^2)
//   nb_fixed (a)                             nb with its size fixed at 1/4
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace frq {

enum class Family : uint8_t {
  Poisson,
  NegativeBinomial,
  Geometric2,
  Geometric3,
  PoissonLognormal,
  FixedSizeNegativeBinomial,  // the reference spread of the range
};

// The families a model is chosen from, in the order they are fitted and
// listed.
inline constexpr Family ModelFamilies[] = {Family::Poisson, Family::NegativeBinomial,
                                           Family::Geometric2, Family::Geometric3,
                                           Family::PoissonLognormal};

// The size of the reference negative binomial: a fixed heavy spread of
// basin sizes (squared coefficient of variation of the chances 4).
inline constexpr long double ReferenceSize = 0.25L;

// The most parameters a family has (geo3), and one more for the profile's
// joint search over N and theta.
inline constexpr int MaxFamilyParameters = 5;
inline constexpr int MaxParameters = 6;
using Vector = std::array<long double, MaxParameters>;
using Matrix = std::array<Vector, MaxParameters>;

// "pois", "nb", "geo2", "geo3", "pln", "nb_fixed".
std::string_view FamilyName(Family family);

// The unnormalised weights e^(beta_j - max beta) of an m-component
// geometric mixture (beta_0 = 0, the others theta[m .. 2m - 2]), and their
// sum.
long double GeometricMixtureWeights(int m, const Vector& theta, long double weight[3]);
int ParameterCount(Family family);

// The search box: a parameter at one of its faces is a limit of the family
// (see model_fit.h). Faces: ln means and ln lambda in [-30, 30], ln r in
// [-30, 20], log-odds in [-40, 40], pln mu in [-60, 30], ln sigma in
// [-8, 2.5].
struct Box {
  Vector low{};
  Vector high{};
};
Box SearchBox(Family family);

enum class Order { Value, Gradient, Hessian };

// ln q of a positive quantity q(theta), its gradient g = d ln q and
// e = (d^2 q) / q; the Hessian of ln q is e - g g'.
struct LogTerm {
  long double log = 0;
  Vector gradient{};
  Matrix second{};
};

// What an evaluation gives.
struct PmfTerms {
  std::vector<LogTerm> points;  // the counts asked for, in order
  LogTerm zero;                 // p(0)
  LogTerm positive;             // S1 = p(1) + ... + p(tau)
};

class PoissonLognormalQuadrature;  // estimators/poisson_lognormal.h

// Evaluates a family at theta for counts cut at tau (1 <= tau <= MaxTau).
// Holds its working memory; one evaluator per thread.
class FamilyEvaluator {
 public:
  FamilyEvaluator();
  ~FamilyEvaluator();
  FamilyEvaluator(const FamilyEvaluator&) = delete;
  FamilyEvaluator& operator=(const FamilyEvaluator&) = delete;

  // `counts` ascending within 1..tau; p(0) only `with_zero` (the others
  // give it always). Entries beyond what `order` asks for are left as they
  // were.
  void Evaluate(Family family, const Vector& theta, int32_t tau, std::span<const int32_t> counts,
                bool with_zero, Order order, PmfTerms& out);

  // The evaluations so far, by family (for the cost figures).
  int64_t Evaluations(Family family) const { return evaluations_[static_cast<int>(family)]; }
  int64_t HessianEvaluations(Family family) const { return hessians_[static_cast<int>(family)]; }

 private:
  int64_t evaluations_[6] = {};
  int64_t hessians_[6] = {};
  std::unique_ptr<PoissonLognormalQuadrature> lognormal_;
};

// The largest cut the fits use.
inline constexpr int32_t MaxTau = 100;

// ln x! for 0 <= x <= MaxTau.
long double LnFactorial(int32_t x);

}  // namespace frq
