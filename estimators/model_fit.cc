#include "estimators/model_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "estimators/ext_math.h"
#include "estimators/special_functions.h"

namespace frq {

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// The decrement below which Newton's method stops, relative to the value.
constexpr long double Decrement = 1e-20L;
// Below this (relative) decrement the gains of steps are lost in the
// rounding of the value, some units of its last place (2^-64 of it): steps
// are then taken on the gradient's word, at most MaxQuietSteps of them, as
// long as the value stays within Rounding of the best.
constexpr long double NoiseDecrement = 1e-16L;
constexpr int MaxQuietSteps = 4;
constexpr long double Rounding = 1e-17L;
constexpr int MaxSteps = 100;
// Below this decrement the quadratic model is trusted to tell what a start
// can still gain (decrement / 2); values within KnownMargin (relative) of
// each other are the same maximum.
constexpr long double KnownDecrement = 0.1L;
constexpr long double KnownMargin = 1e-9L;
constexpr long double KnownReach = 1;
// The longest step taken in one go (in the log scale of the parameters):
// a guard against leaping into regions the quadratic model knows nothing
// of.
constexpr long double LongestStep = 10;
// Halvings of a step before it counts as unable to raise the value.
constexpr int MaxHalvings = 60;

// Expected counts of a pooled cell of the fit test reach this.
constexpr long double CellExpected = 5;

// Cholesky factor of the n x n positive definite matrix a (lower, in
// place); false when a is not positive definite.
bool Cholesky(Matrix& a, int n) {
  for (int j = 0; j < n; ++j) {
    long double d = a[j][j];
    for (int k = 0; k < j; ++k) d -= a[j][k] * a[j][k];
    if (!(d > 0)) return false;
    a[j][j] = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      long double s = a[i][j];
      for (int k = 0; k < j; ++k) s -= a[i][k] * a[j][k];
      a[i][j] = s / a[j][j];
    }
  }
  return true;
}

// Solves L L' x = b with the factor of Cholesky.
Vector CholeskySolve(const Matrix& l, int n, Vector b) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) b[i] -= l[i][k] * b[k];
    b[i] /= l[i][i];
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k) b[i] -= l[k][i] * b[k];
    b[i] /= l[i][i];
  }
  return b;
}

bool AtLow(const Vector& theta, const Box& box, int i) { return theta[i] <= box.low[i]; }
bool AtHigh(const Vector& theta, const Box& box, int i) { return theta[i] >= box.high[i]; }

// Adds weight times a term's gradient to `gradient` and, for the Hessian,
// weight (e - g g') to the upper triangle of `hessian` (j >= i). Every
// family gives e symmetric to the bit (each off-diagonal entry is formed
// once and copied, or by a formula symmetric in its two indices), and
// g_i g_j = g_j g_i, so the lower triangle, summed in the same order, would
// hold the same values: Mirror copies it once the terms are added.
void AddTerm(int dimension, long double weight, const LogTerm& term, Order order, Vector& gradient,
             Matrix& hessian) {
  for (int i = 0; i < dimension; ++i) {
    gradient[i] += weight * term.gradient[i];
    if (order != Order::Hessian) continue;
    for (int j = i; j < dimension; ++j) {
      hessian[i][j] += weight * (term.second[i][j] - term.gradient[i] * term.gradient[j]);
    }
  }
}

// Whether a and b hold the same values, zeros of the same sign (an
// evaluation may tell -0 from 0).
bool SameValues(const Vector& a, const Vector& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i]) || std::signbit(a[i]) != std::signbit(b[i])) return false;
  }
  return true;
}

void Mirror(int dimension, Matrix& hessian) {
  for (int i = 0; i < dimension; ++i) {
    for (int j = 0; j < i; ++j) hessian[i][j] = hessian[j][i];
  }
}

}  // namespace

bool LimitIsInfinite(FitLimit limit) {
  return limit == FitLimit::LogSeries || limit == FitLimit::ZeroComponent ||
         limit == FitLimit::SigmaInfinite;
}

bool FamilyFit::Passes() const { return p_value && *p_value >= FitTestLevel; }

Maximum MaximiseNewton(Objective& objective, const Box& box, const Vector& start,
                       const std::vector<Maximum>* known) {
  const int n = objective.Dimension();
  Maximum best;
  for (int i = 0; i < n; ++i) best.theta[i] = std::clamp(start[i], box.low[i], box.high[i]);
  Vector gradient{};
  Matrix hessian{};
  objective.Evaluate(best.theta, Order::Hessian, best.value, gradient, hessian);
  if (!std::isfinite(best.value)) return best;
  int quiet_steps = 0;
  for (int step = 0; step < MaxSteps; ++step) {
    best.steps = step;
    // The free parameters: those not held at a face by the gradient.
    int free[MaxParameters];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      if ((AtLow(best.theta, box, i) && !(gradient[i] > 0)) ||
          (AtHigh(best.theta, box, i) && !(gradient[i] < 0))) {
        continue;
      }
      free[m++] = i;
    }
    if (m == 0) break;
    // (-H + shift I) d = g on the free parameters; a free parameter at a
    // face whose step would leave the box is held too, and d found again.
    Vector direction{};
    Vector g{};
    long double shift = 0;
    for (bool again = true; again && m > 0;) {
      Matrix negative{};
      long double diagonal = 0;
      for (int a = 0; a < m; ++a) {
        for (int b = 0; b < m; ++b) negative[a][b] = -hessian[free[a]][free[b]];
        diagonal = std::max(diagonal, std::fabs(negative[a][a]));
      }
      for (int a = 0; a < m; ++a) g[a] = gradient[free[a]];
      shift = 0;
      Matrix factor;
      for (int attempt = 0; attempt < 80; ++attempt) {
        factor = negative;
        for (int a = 0; a < m; ++a) factor[a][a] += shift;
        if (Cholesky(factor, m)) break;
        shift = shift == 0 ? 1e-12L * std::max(1.0L, diagonal) : shift * 10;
      }
      direction = CholeskySolve(factor, m, g);
      again = false;
      for (int a = 0; a < m; ++a) {
        const int i = free[a];
        if ((AtLow(best.theta, box, i) && direction[a] < 0) ||
            (AtHigh(best.theta, box, i) && direction[a] > 0)) {
          for (int b = a; b + 1 < m; ++b) free[b] = free[b + 1];
          --m;
          again = true;
          break;
        }
      }
    }
    if (m == 0) break;
    long double decrement = 0;
    for (int a = 0; a < m; ++a) decrement += g[a] * direction[a];
    const long double scale = std::max(1.0L, std::fabs(best.value));
    if (!(decrement > Decrement * scale)) break;
    // A start that comes within the quadratic reach of a maximum found
    // from another ((theta - theta*)' (-H*) (theta - theta*) below 1: less
    // than half a unit of log-likelihood away by its model) without rising
    // above it would end there; and where the quadratic model is close (a
    // small decrement), one that cannot pass the best maximum found, or is
    // settling on its value (the same limit reached elsewhere on a ridge),
    // ends: it would bring nothing new.
    if (known && !known->empty()) {
      const long double margin = KnownMargin * scale;
      long double best_known = -Infinity;
      for (const Maximum& other : *known) {
        best_known = std::max(best_known, other.value);
        if (best.value > other.value + margin) continue;
        long double distance = 0;
        for (int i = 0; i < n; ++i) {
          for (int j = 0; j < n; ++j) {
            distance -= (best.theta[i] - other.theta[i]) * other.hessian[i][j] *
                        (best.theta[j] - other.theta[j]);
          }
        }
        if (distance >= 0 && distance < KnownReach) {
          best.hessian = hessian;
          return best;
        }
      }
      if (decrement < KnownDecrement &&
          (best.value + decrement < best_known - margin ||
           (std::fabs(best.value - best_known) <= margin && decrement < margin))) {
        best.hessian = hessian;
        return best;
      }
    }
    if (!(decrement > NoiseDecrement * scale)) {
      // The gain is lost in the rounding of the value, but the gradient
      // still knows the way: the full step is taken if it costs no more
      // than that rounding, a few times at most.
      if (++quiet_steps > MaxQuietSteps) break;
      Vector trial = best.theta;
      for (int a = 0; a < m; ++a) {
        const int i = free[a];
        trial[i] = std::clamp(best.theta[i] + direction[a], box.low[i], box.high[i]);
      }
      long double value;
      Vector trial_gradient{};
      Matrix trial_hessian{};
      objective.Evaluate(trial, Order::Hessian, value, trial_gradient, trial_hessian);
      if (!(value >= best.value - Rounding * scale)) break;
      best.theta = trial;
      best.value = value;
      gradient = trial_gradient;
      hessian = trial_hessian;
      continue;
    }
    const int halvings = MaxHalvings;
    long double longest = 0;
    for (int a = 0; a < m; ++a) longest = std::max(longest, std::fabs(direction[a]));
    long double length = longest > LongestStep ? LongestStep / longest : 1;
    // A step is shortened, not bent, where it would leave the box: the
    // parameter that meets a face first stops on it, the others move in
    // proportion (along a ridge toward a limit, as the mixtures have).
    auto room = [&](const Vector& from) {
      long double most = Infinity;
      for (int a = 0; a < m; ++a) {
        const int i = free[a];
        if (direction[a] > 0) most = std::min(most, (box.high[i] - from[i]) / direction[a]);
        if (direction[a] < 0) most = std::min(most, (box.low[i] - from[i]) / direction[a]);
      }
      return most;
    };
    auto move = [&](const Vector& from, long double by) {
      Vector to = from;
      for (int a = 0; a < m; ++a) {
        const int i = free[a];
        to[i] = std::clamp(from[i] + by * direction[a], box.low[i], box.high[i]);
      }
      return to;
    };
    length = std::min(length, room(best.theta));
    bool raised = false;
    for (int halving = 0; halving < halvings; ++halving, length /= 2) {
      Vector trial = move(best.theta, length);
      if (trial == best.theta) break;
      long double value;
      Vector trial_gradient{};
      Matrix trial_hessian{};
      // The full step is evaluated with its derivatives: it is taken most
      // of the time.
      const Order order = halving == 0 ? Order::Hessian : Order::Value;
      objective.Evaluate(trial, order, value, trial_gradient, trial_hessian);
      if (!(value > best.value)) continue;
      // A full step that gains clearly more than the quadratic model
      // promised (decrement / 2) heads for a limit the model cannot see,
      // such as a mean falling toward 0: steps twice as long are tried
      // while they gain.
      bool longer = false;
      if (halving == 0 && value - best.value > 0.6L * decrement) {
        for (int doubling = 0; doubling < 8; ++doubling) {
          const long double further_length = std::min(length, room(trial));
          if (!(further_length > 0)) break;
          const Vector further = move(trial, further_length);
          if (further == trial) break;
          long double further_value;
          objective.Evaluate(further, Order::Value, further_value, trial_gradient, trial_hessian);
          if (!(further_value > value)) break;
          trial = further;
          value = further_value;
          length *= 2;
          longer = true;
        }
      }
      best.theta = trial;
      best.value = value;
      if (order == Order::Hessian && !longer) {
        gradient = trial_gradient;
        hessian = trial_hessian;
      } else {
        objective.Evaluate(best.theta, Order::Hessian, value, gradient, hessian);
      }
      raised = true;
      break;
    }
    if (!raised) break;
  }
  best.hessian = hessian;
  return best;
}

CutCounts CutAt(const FrequencyClasses& record, int32_t tau) {
  CutCounts cut;
  cut.tau = tau;
  long double visits = 0;
  for (const FrequencyClass& entry : record.classes) {
    if (entry.visits <= tau) {
      cut.counts.push_back(entry.visits);
      cut.optima.push_back(entry.optima);
      cut.seen += entry.optima;
      visits += static_cast<long double>(entry.visits) * entry.optima;
    } else {
      cut.above += entry.optima;
    }
  }
  cut.mean = cut.seen > 0 ? visits / cut.seen : 0;
  return cut;
}

std::vector<Vector> StartingPoints(Family family, long double mean) {
  const long double lm = Ln(std::max(mean - 0.5L, 0.05L));
  switch (family) {
    case Family::Poisson:
    case Family::FixedSizeNegativeBinomial:
      return {{lm}};
    case Family::NegativeBinomial:
      return {{lm, -2}, {lm, 0}, {lm, 2}};
    case Family::Geometric2:
      return {
          {lm - 1.5L, lm + 1, 0}, {lm - 3, lm + 0.5L, 1}, {lm - 0.5L, lm + 2, -1}, {lm - 4, lm, 2}};
    case Family::Geometric3:
      return {{lm - 3, lm - 0.5L, lm + 1.5L, 0, 0},
              {lm - 5, lm - 1.5L, lm + 0.5L, 0, 0},
              {lm - 2, lm, lm + 2.5L, 0, 0}};
    case Family::PoissonLognormal: {
      std::vector<Vector> starts;
      for (const long double s : {0.5L, 1.0L, 2.0L, 3.0L})
        starts.push_back({lm - s * s / 2, Ln(s)});
      return starts;
    }
  }
  return {};
}

// Faces of the means and sizes lie at +-30 (in logs), where the likelihood
// is flat to its last bits long before the face: a search toward such a
// limit stalls within a few units of it. Within LimitMargin of them, a
// parameter stands for its limit. The spread of pln (sigma at most 12.18,
// its median at least e^-60) has no such flat end: only the face itself is
// its limit.
constexpr long double LimitMargin = 2;
constexpr long double SigmaZero = -7;  // ln sigma below this: sigma -> 0

FitLimit LimitAt(Family family, const Vector& theta) {
  const Box box = SearchBox(family);
  auto near_low = [&](int i) { return theta[i] <= box.low[i] + LimitMargin; };
  auto near_high = [&](int i) { return theta[i] >= box.high[i] - LimitMargin; };
  switch (family) {
    case Family::Poisson:
    case Family::FixedSizeNegativeBinomial:
      if (near_low(0)) return FitLimit::ZeroComponent;
      if (near_high(0)) return FitLimit::FlatComponent;
      return FitLimit::None;
    case Family::NegativeBinomial:
      if (near_low(1)) return FitLimit::LogSeries;
      if (near_low(0)) return FitLimit::ZeroComponent;
      if (near_high(1)) return FitLimit::NbIsPoisson;
      if (near_high(0)) return FitLimit::FlatComponent;
      return FitLimit::None;
    case Family::PoissonLognormal:
      if (AtHigh(theta, box, 1) || AtLow(theta, box, 0)) return FitLimit::SigmaInfinite;
      if (theta[1] <= SigmaZero) return FitLimit::PlnIsPoisson;
      if (AtHigh(theta, box, 0)) return FitLimit::FlatComponent;
      return FitLimit::None;
    case Family::Geometric2:
    case Family::Geometric3: {
      const int m = family == Family::Geometric2 ? 2 : 3;
      long double weight[3];
      const long double total = GeometricMixtureWeights(m, theta, weight);
      // A component of weight below 1e-15 has vanished: the other
      // components are the fit.
      bool vanished = false;
      bool zero = false;
      bool flat = false;
      for (int j = 0; j < m; ++j) {
        if (weight[j] / total < 1e-15L) {
          vanished = true;
          continue;
        }
        zero = zero || near_low(j);
        flat = flat || near_high(j);
      }
      if (zero) return FitLimit::ZeroComponent;
      if (flat) return FitLimit::FlatComponent;
      for (int i = 0; i < m && !vanished; ++i) {
        for (int j = i + 1; j < m; ++j) {
          if (std::fabs(theta[i] - theta[j]) < 1e-6L) vanished = true;
        }
      }
      if (vanished) return FitLimit::Reduces;
      return FitLimit::None;
    }
  }
  return FitLimit::None;
}

void ModelFitter::Conditional(Family family, const CutCounts& cut, const Vector& theta, Order order,
                              long double& value, Vector& gradient, Matrix& hessian) {
  full_key_.held = false;
  evaluator_.Evaluate(family, theta, cut.tau, cut.counts, false, order, terms_);
  const int n = ParameterCount(family);
  value = 0;
  for (size_t c = 0; c < cut.counts.size(); ++c) value += cut.optima[c] * terms_.points[c].log;
  value -= cut.seen * terms_.positive.log;
  if (!std::isfinite(value)) {
    value = -Infinity;
    return;
  }
  if (order == Order::Value) return;
  gradient = {};
  hessian = {};
  for (size_t c = 0; c < cut.counts.size(); ++c) {
    AddTerm(n, cut.optima[c], terms_.points[c], order, gradient, hessian);
  }
  AddTerm(n, -cut.seen, terms_.positive, order, gradient, hessian);
  Mirror(n, hessian);
}

void ModelFitter::EvaluateFull(Family family, const CutCounts& cut, const Vector& theta,
                               Order order) {
  FullKey& key = full_key_;
  if (key.held && key.family == family && SameValues(key.theta, theta) && key.tau == cut.tau &&
      key.order == order && key.counts == cut.counts) {
    return;
  }
  key.held = false;
  evaluator_.Evaluate(family, theta, cut.tau, cut.counts, true, order, terms_);
  key.family = family;
  key.theta = theta;
  key.tau = cut.tau;
  key.counts.assign(cut.counts.begin(), cut.counts.end());
  key.order = order;
  key.held = true;
}

void ModelFitter::Full(Family family, const CutCounts& cut, long double n, const Vector& theta,
                       Order order, long double& value, Vector& gradient, Matrix& hessian,
                       FullDerivatives* by_n) {
  EvaluateFull(family, cut, theta, order);
  const int dimension = ParameterCount(family);
  const long double k = cut.seen;
  // S0 = p(0) + S1, by the shares of its two parts.
  const long double ln_p0 = terms_.zero.log;
  const long double ln_s1 = terms_.positive.log;
  const long double ln_s0 = std::max(ln_p0, ln_s1) + std::log1p(Exp(-std::fabs(ln_p0 - ln_s1)));
  value = LnFalling(n, k) - LnGamma(k + 1) + (n - k) * ln_p0 - n * ln_s0;
  for (size_t c = 0; c < cut.counts.size(); ++c) value += cut.optima[c] * terms_.points[c].log;
  if (!std::isfinite(value)) {
    value = -Infinity;
    return;
  }
  if (by_n) {
    by_n->by_n = LnFallingSlope(n, k) + ln_p0 - ln_s0;
    by_n->by_n_n = LnFallingCurvature(n, k);
  }
  if (order == Order::Value) return;
  const long double zero_share = Exp(ln_p0 - ln_s0);
  const long double positive_share = Exp(ln_s1 - ln_s0);
  LogTerm s0;
  for (int i = 0; i < dimension; ++i) {
    s0.gradient[i] =
        zero_share * terms_.zero.gradient[i] + positive_share * terms_.positive.gradient[i];
    if (order != Order::Hessian) continue;
    // The upper triangle: all AddTerm reads.
    for (int j = i; j < dimension; ++j) {
      s0.second[i][j] =
          zero_share * terms_.zero.second[i][j] + positive_share * terms_.positive.second[i][j];
    }
  }
  gradient = {};
  hessian = {};
  AddTerm(dimension, n - k, terms_.zero, order, gradient, hessian);
  for (size_t c = 0; c < cut.counts.size(); ++c) {
    AddTerm(dimension, cut.optima[c], terms_.points[c], order, gradient, hessian);
  }
  AddTerm(dimension, -n, s0, order, gradient, hessian);
  Mirror(dimension, hessian);
  if (by_n) {
    for (int i = 0; i < dimension; ++i) {
      by_n->by_n_theta[i] = terms_.zero.gradient[i] - s0.gradient[i];
    }
  }
}

void ModelFitter::Shares(Family family, int32_t tau, const Vector& theta,
                         long double& ln_unseen_share, long double& ln_s0) {
  full_key_.held = false;
  evaluator_.Evaluate(family, theta, tau, {}, true, Order::Value, terms_);
  const long double ln_p0 = terms_.zero.log;
  const long double ln_s1 = terms_.positive.log;
  ln_unseen_share = ln_p0 - ln_s1;
  ln_s0 = std::max(ln_p0, ln_s1) + std::log1p(Exp(-std::fabs(ln_p0 - ln_s1)));
}

long double ModelFitter::LnPmfOneScaled(Family family, const Vector& theta, long double shift) {
  Vector scaled = theta;
  switch (family) {
    case Family::Geometric3:
      scaled[2] += shift;
      [[fallthrough]];
    case Family::Geometric2:
      scaled[1] += shift;
      [[fallthrough]];
    default:
      scaled[0] += shift;
  }
  const int32_t one[] = {1};
  full_key_.held = false;
  evaluator_.Evaluate(family, scaled, 1, one, false, Order::Value, terms_);
  return terms_.points[0].log;
}

std::vector<long double> ModelFitter::Expected(Family family, const CutCounts& cut,
                                               const Vector& theta) {
  all_counts_.resize(static_cast<size_t>(cut.tau));
  for (int32_t x = 1; x <= cut.tau; ++x) all_counts_[static_cast<size_t>(x - 1)] = x;
  full_key_.held = false;
  evaluator_.Evaluate(family, theta, cut.tau, all_counts_, false, Order::Value, terms_);
  std::vector<long double> expected(static_cast<size_t>(cut.tau));
  for (int32_t x = 1; x <= cut.tau; ++x) {
    expected[static_cast<size_t>(x - 1)] =
        cut.seen * Exp(terms_.points[static_cast<size_t>(x - 1)].log - terms_.positive.log);
  }
  return expected;
}

ModelFitter::FitTest ModelFitter::Test(Family family, const CutCounts& cut, const Vector& theta) {
  const std::vector<long double> expected = Expected(family, cut, theta);
  std::vector<long double> observed(static_cast<size_t>(cut.tau), 0);
  for (size_t c = 0; c < cut.counts.size(); ++c) {
    observed[static_cast<size_t>(cut.counts[c] - 1)] = cut.optima[c];
  }
  // Cells pooled from x = 1 upwards, each closed once it expects 5; a last
  // cell expecting less joins the one before (or stays alone).
  std::vector<long double> cell_expected;
  std::vector<long double> cell_observed;
  long double e = 0;
  long double o = 0;
  for (size_t x = 0; x < expected.size(); ++x) {
    e += expected[x];
    o += observed[x];
    if (e >= CellExpected) {
      cell_expected.push_back(e);
      cell_observed.push_back(o);
      e = o = 0;
    }
  }
  if (e > 0 || o > 0) {
    if (cell_expected.empty()) {
      cell_expected.push_back(e);
      cell_observed.push_back(o);
    } else {
      cell_expected.back() += e;
      cell_observed.back() += o;
    }
  }
  FitTest test;
  test.degrees = static_cast<int>(cell_expected.size()) - 1 - ParameterCount(family);
  for (size_t c = 0; c < cell_expected.size(); ++c) {
    const long double d = cell_observed[c] - cell_expected[c];
    test.statistic += d * d / cell_expected[c];
  }
  if (test.degrees > 0) test.p_value = ChiSquareUpperTail(test.statistic, test.degrees);
  return test;
}

namespace {

class ConditionalObjective : public Objective {
 public:
  ConditionalObjective(ModelFitter& fitter, Family family, const CutCounts& cut)
      : fitter_(fitter), family_(family), cut_(cut) {}
  int Dimension() const override { return ParameterCount(family_); }
  void Evaluate(const Vector& theta, Order order, long double& value, Vector& gradient,
                Matrix& hessian) override {
    fitter_.Conditional(family_, cut_, theta, order, value, gradient, hessian);
  }

 private:
  ModelFitter& fitter_;
  Family family_;
  const CutCounts& cut_;
};

}  // namespace

FamilyFit ModelFitter::Fit(Family family, const CutCounts& cut, const Vector* warm,
                           bool warm_only) {
  ConditionalObjective objective(*this, family, cut);
  const Box box = SearchBox(family);
  std::vector<Vector> starts;
  if (warm) starts.push_back(*warm);
  if (!warm || !warm_only) {
    for (const Vector& start : StartingPoints(family, cut.mean)) starts.push_back(start);
  }
  Maximum best;
  best.value = -Infinity;
  bool found = false;
  std::vector<Maximum> known;
  std::optional<FirstSearch>& first_search = first_searches_[static_cast<int>(family)];
  for (const Vector& start : starts) {
    // The first search has no known maxima: it depends on the family, the
    // counts and its start alone.
    const bool first = known.empty() && !found;
    const bool repeated = first && first_search && first_search->start == start &&
                          first_search->tau == cut.tau && first_search->counts == cut.counts &&
                          first_search->optima == cut.optima;
    const Maximum maximum =
        repeated ? first_search->maximum : MaximiseNewton(objective, box, start, &known);
    if (first && !repeated)
      first_search = FirstSearch{cut.tau, cut.counts, cut.optima, start, maximum};
    if (!found || maximum.value > best.value) {
      best = maximum;
      found = true;
    }
    if (std::isfinite(maximum.value)) known.push_back(maximum);
  }
  FamilyFit fit;
  fit.family = family;
  fit.tau = cut.tau;
  fit.theta = best.theta;
  fit.log_likelihood = best.value;
  fit.limit = LimitAt(family, best.theta);
  const int parameters = ParameterCount(family);
  fit.aic = -2 * fit.log_likelihood + 2 * parameters;
  const FitTest test = Test(family, cut, best.theta);
  fit.degrees = test.degrees;
  fit.statistic = test.statistic;
  fit.p_value = test.p_value;
  long double ln_share, ln_s0;
  Shares(family, cut.tau, best.theta, ln_share, ln_s0);
  fit.unseen_share = Exp(ln_share);
  fit.optima = cut.seen * (1 + fit.unseen_share);
  // At a limit where p(0) -> 1 the estimate has no bound; the values at
  // the face still serve the interval's lower end and the efforts.
  fit.estimate = LimitIsInfinite(fit.limit) ? Infinity : cut.above + fit.optima;
  return fit;
}

}  // namespace frq
