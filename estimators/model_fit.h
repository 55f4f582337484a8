// Fits of the mixed-Poisson families (estimators/mixed_poisson_family.h) to
// the counts of a record cut at tau: the optima seen 1..tau times, whose
// count given that it is at least 1 and at most tau follows the family
// truncated to 1..tau. The fit maximises the conditional likelihood
// (Sanathanan 1972)
//
//   l_c(theta) = sum over x = 1..tau of f_x ln p(x) - k_tau ln S1,
//   S1 = p(1) + ... + p(tau),
//
// by Newton's method with the analytic Hessian, from a few starting points
// and the fit at the previous cut; the best value wins. Its goodness of fit
// is Pearson's chi-square over the cells x = 1..tau pooled until each
// expects 5 optima. The optima whose count is at most tau number N_tau,
// estimated by k_tau S0 / S1, S0 = p(0) + S1.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "estimators/mixed_poisson_family.h"
#include "input/frequency_classes.h"

namespace frq {

// A record's counts cut at tau.
struct CutCounts {
  int32_t tau = 0;
  std::vector<int32_t> counts;      // the x in 1..tau with f_x > 0, ascending
  std::vector<long double> optima;  // their f_x
  long double seen = 0;             // k_tau = sum of f_x over 1..tau
  long double above = 0;            // the optima seen more than tau times
  long double mean = 0;             // the mean count of those k_tau optima
};

CutCounts CutAt(const FrequencyClasses& record, int32_t tau);

// Where a family's supremum lies when it is approached at the edge of the
// parameters (a parameter at a face of SearchBox):
enum class FitLimit : uint8_t {
  None,           // an interior maximum
  NbIsPoisson,    // nb with r -> infinity: the Poisson fit
  PlnIsPoisson,   // pln with sigma -> 0: the Poisson fit
  LogSeries,      // nb with r -> 0: p(0) -> 1
  ZeroComponent,  // a rate -> 0 (a geometric component's or nb's mean,
                  // the Poisson's lambda): given x >= 1 a point mass at 1, p(0) -> 1
  SigmaInfinite,  // pln's spread without bound (sigma -> infinity or its
                  // median -> 0): p(0) -> 1
  FlatComponent,  // a mean -> infinity: flat on 0..tau, reported at the limit
  Reduces,        // a mixture weight -> 0 or two equal means: the smaller mixture
};

// Whether the limit makes the estimate infinite (p(0) -> 1).
bool LimitIsInfinite(FitLimit limit);

struct FamilyFit {
  Family family = Family::Poisson;
  int32_t tau = 0;
  Vector theta{};                  // where the search ended (a face for a limit)
  long double log_likelihood = 0;  // l_c
  FitLimit limit = FitLimit::None;
  int degrees = 0;                     // of the fit test: cells - 1 - parameters
  long double statistic = 0;           // Pearson's X^2
  std::optional<long double> p_value;  // none when degrees <= 0: untested
  long double aic = 0;                 // -2 l_c + 2 parameters
  long double unseen_share = 0;        // p(0) / S1 (at the face for a limit)
  long double optima = 0;              // N_tau = k_tau (1 + p(0) / S1) (likewise)
  long double estimate = 0;            // N_tau plus the optima above tau; infinite
                                       // for a limit where p(0) -> 1

  bool Passes() const;  // p_value >= 0.05
};

// The level of the fit test.
inline constexpr long double FitTestLevel = 0.05L;

// The maximiser of a function of up to MaxParameters parameters within a
// box: Newton's method with a Levenberg shift where the Hessian is not
// negative definite, steps halved until the value rises, parameters at a
// face held there while the gradient pushes outward; converged when the
// Newton decrement g' (-H)^-1 g falls below 1e-20 max(1, |value|), when no
// step raises the value, or after 100 steps.
struct Maximum {
  Vector theta{};
  long double value = 0;
  int steps = 0;
  Matrix hessian{};  // at theta
};

// Evaluates the function at theta to `order` (value; gradient; Hessian).
class Objective {
 public:
  virtual ~Objective() = default;
  virtual int Dimension() const = 0;
  virtual void Evaluate(const Vector& theta, Order order, long double& value, Vector& gradient,
                        Matrix& hessian) = 0;
};

// `known`: maxima found from other starts. Once the decrement is below 0.1,
// an iterate that cannot rise above the best of them by its decrement, or
// whose value is theirs within 1e-9 (relative), ends where it is.
Maximum MaximiseNewton(Objective& objective, const Box& box, const Vector& start,
                       const std::vector<Maximum>* known = nullptr);

// Fits and the likelihoods they are made of, with their working memory.
class ModelFitter {
 public:
  // The best of the family's starting points (and `warm`, the fit at the
  // previous cut, when given) for counts with k_tau >= 1; from `warm` alone
  // when `warm_only`.
  FamilyFit Fit(Family family, const CutCounts& cut, const Vector* warm, bool warm_only = false);

  // l_c and its derivatives.
  void Conditional(Family family, const CutCounts& cut, const Vector& theta, Order order,
                   long double& value, Vector& gradient, Matrix& hessian);

  // The log-likelihood of N optima whose count is at most tau, k_tau of
  // them seen:
  //   h_N(theta) = ln(N! / (N - k_tau)!) - ln k_tau! + (N - k_tau) ln p(0)
  //                + sum f_x ln p(x) - N ln S0,
  // its gradient and Hessian in theta, and when asked its derivatives in N:
  // `by_n` = d h / dN, `by_n_n` = d2 h / dN2, `by_n_theta` = d2 h / dN dtheta.
  struct FullDerivatives {
    long double by_n = 0;
    long double by_n_n = 0;
    Vector by_n_theta{};
  };
  void Full(Family family, const CutCounts& cut, long double n, const Vector& theta, Order order,
            long double& value, Vector& gradient, Matrix& hessian, FullDerivatives* by_n = nullptr);

  // ln p(0) - ln S1 and ln S0 at theta.
  void Shares(Family family, int32_t tau, const Vector& theta, long double& ln_unseen_share,
              long double& ln_s0);

  // ln p(1) with every rate multiplied by e^shift.
  long double LnPmfOneScaled(Family family, const Vector& theta, long double shift);

  // The expected counts k_tau p(x) / S1 for x = 1..tau.
  std::vector<long double> Expected(Family family, const CutCounts& cut, const Vector& theta);

  // The fit test of expected counts against the cut counts.
  struct FitTest {
    int degrees = 0;
    long double statistic = 0;
    std::optional<long double> p_value;
  };
  FitTest Test(Family family, const CutCounts& cut, const Vector& theta);

  FamilyEvaluator& Evaluator() { return evaluator_; }

 private:
  // Evaluates into terms_ what Full reads, unless terms_ already holds
  // that very evaluation (the same family, theta, cut and order: a profile
  // point searched from its neighbour's maximiser, at another N).
  void EvaluateFull(Family family, const CutCounts& cut, const Vector& theta, Order order);

  FamilyEvaluator evaluator_;
  PmfTerms terms_;
  // What terms_ holds when `held`: an evaluation of Full's.
  struct FullKey {
    bool held = false;
    Family family = Family::Poisson;
    Vector theta{};
    int32_t tau = 0;
    std::vector<int32_t> counts;
    Order order = Order::Value;
  };
  FullKey full_key_;
  std::vector<int32_t> all_counts_;
  // The last search Fit made from its first start, by family: the same
  // start on the same counts (the warm start of a cut fitted again from
  // every start) reaches the same maximum, taken from here.
  struct FirstSearch {
    int32_t tau = 0;
    std::vector<int32_t> counts;
    std::vector<long double> optima;
    Vector start{};
    Maximum maximum;
  };
  std::optional<FirstSearch> first_searches_[6];
};

// The starting points of a family for counts whose mean is `mean`: with
// lm = ln max(mean - 1/2, 0.05),
//   pois lm; nb (lm, b) for b in {-2, 0, 2};
//   geo2 (lm-1.5, lm+1, 0), (lm-3, lm+0.5, 1), (lm-0.5, lm+2, -1), (lm-4, lm, 2);
//   geo3 (lm-3, lm-0.5, lm+1.5, 0, 0), (lm-5, lm-1.5, lm+0.5, 0, 0), (lm-2, lm, lm+2.5, 0, 0);
//   pln (lm - s^2/2, ln s) for s in {1/2, 1, 2, 3}; nb_fixed lm.
std::vector<Vector> StartingPoints(Family family, long double mean);

// The limit a maximum found at theta (within SearchBox) stands for.
FitLimit LimitAt(Family family, const Vector& theta);

}  // namespace frq
