#include "estimators/model_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "estimators/ext_math.h"
#include "estimators/quantiles.h"

namespace frq {

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// The ends are settled to this relative width.
constexpr long double EndTolerance = 1e-10L;
// Estimates above this are not profiled: the interval is [k_tau, Inf).
constexpr long double LargestProfiled = 1e12L;
constexpr int MaxEndSteps = 200;
// The direct search for an end: its steps, and the step in (theta, ln N)
// below which it has settled (far below EndTolerance: it converges
// quadratically).
constexpr int MaxDirectSteps = 20;
constexpr long double DirectTolerance = 1e-12L;
// The window of N about the estimate in which the top is sought.
constexpr long double TopWindowLow = 0.9L;
constexpr long double TopWindowHigh = 1.1L;
// Maxima whose values agree to this (relative) are one maximum (as for
// MaximiseNewton's starts).
constexpr long double KnownMargin = 1e-9L;

// Solves a x = b for n <= MaxParameters by elimination with partial
// pivoting; false when a is singular.
bool Solve(Matrix a, Vector b, int n, Vector& x) {
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    if (!(std::fabs(a[c][c]) > 0)) return false;
    for (int r = c + 1; r < n; ++r) {
      const long double f = a[r][c] / a[c][c];
      for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    long double sum = b[i];
    for (int k = i + 1; k < n; ++k) sum -= a[i][k] * x[k];
    x[i] = sum / a[i][i];
  }
  return true;
}

// h_N(theta) for a fixed N, as a function of theta.
class FixedOptima : public Objective {
 public:
  FixedOptima(ModelFitter& fitter, Family family, const CutCounts& cut, long double n)
      : fitter_(fitter), family_(family), cut_(cut), n_(n) {}
  int Dimension() const override { return ParameterCount(family_); }
  void Evaluate(const Vector& theta, Order order, long double& value, Vector& gradient,
                Matrix& hessian) override {
    ModelFitter::FullDerivatives by_n;
    fitter_.Full(family_, cut_, n_, theta, order, value, gradient, hessian, &by_n);
    if (!found_ || value > best_value_) {
      found_ = true;
      best_value_ = value;
      best_theta_ = theta;
      best_slope_ = by_n.by_n;
    }
  }
  // dh/dN at `theta` when it is the best point evaluated (as the maximum
  // MaximiseNewton returns is), else none.
  std::optional<long double> SlopeAt(const Vector& theta) const {
    if (found_ && theta == best_theta_) return best_slope_;
    return std::nullopt;
  }

 private:
  ModelFitter& fitter_;
  Family family_;
  const CutCounts& cut_;
  long double n_;
  bool found_ = false;
  long double best_value_ = 0;
  Vector best_theta_{};
  long double best_slope_ = 0;
};

// h as a function of (theta, N), N the last coordinate.
class JointOptima : public Objective {
 public:
  JointOptima(ModelFitter& fitter, Family family, const CutCounts& cut)
      : fitter_(fitter), family_(family), cut_(cut), d_(ParameterCount(family)) {}
  int Dimension() const override { return d_ + 1; }
  void Evaluate(const Vector& point, Order order, long double& value, Vector& gradient,
                Matrix& hessian) override {
    ModelFitter::FullDerivatives by_n;
    fitter_.Full(family_, cut_, point[d_], point, order, value, gradient, hessian, &by_n);
    if (order == Order::Value || !std::isfinite(value)) return;
    gradient[d_] = by_n.by_n;
    for (int i = 0; i < d_; ++i) hessian[i][d_] = hessian[d_][i] = by_n.by_n_theta[i];
    hessian[d_][d_] = by_n.by_n_n;
  }
  // The curvature of the profile in N at a joint maximum, the Schur
  // complement -(H_NN - H_N,theta H_theta,theta^-1 H_theta,N), and the
  // slope of the inner maximiser, d theta / dN = -H_theta,theta^-1 H_theta,N,
  // from the maximum's Hessian (MaximiseNewton's, evaluated at its theta).
  long double ProfileCurvature(const Maximum& top, Vector& theta_slope) {
    const Matrix& hessian = top.hessian;
    Vector b{};
    for (int i = 0; i < d_; ++i) b[i] = hessian[i][d_];
    Vector y{};
    theta_slope = {};
    if (!Solve(hessian, b, d_, y)) return -hessian[d_][d_];
    long double schur = hessian[d_][d_];
    for (int i = 0; i < d_; ++i) {
      schur -= hessian[d_][i] * y[i];
      theta_slope[i] = -y[i];
    }
    return -schur;
  }

 private:
  ModelFitter& fitter_;
  Family family_;
  const CutCounts& cut_;
  int d_;
};

// A point of the profile: N, the inner maximiser and l_p(N), and the
// slope dl_p/dN there.
struct ProfilePoint {
  long double n = 0;
  Vector theta{};
  long double value = 0;
  long double slope = 0;
};

class Profile {
 public:
  Profile(ModelFitter& fitter, const FamilyFit& fit, const CutCounts& cut, bool starts_everywhere)
      : fitter_(fitter),
        family_(fit.family),
        cut_(cut),
        box_(SearchBox(fit.family)),
        starts_everywhere_(starts_everywhere) {}

  // The maximum of h_N over theta, from `warm` (a neighbour's maximiser).
  // A mixture's likelihood at fixed N has branches that the path from the
  // neighbouring N need not follow; its starting points find them, the
  // best wins. They are run at the first point of the profile, at k_tau
  // (`all_starts`), and at every point when `starts_everywhere_`; else the
  // maxima they reached apart from the best are followed from point to
  // point, each from its last maximiser and cut short, as a start is, once
  // its quadratic model says it cannot pass the warm maximum, and the
  // starts are run again only where a followed branch reaches the warm
  // maximum's value. Where they run, the point is the one they give: so
  // the interval is the one of running them everywhere unless a branch
  // appears between two points that no start met at the earlier one
  // (compare_benchmark's files and the data sets show none).
  ProfilePoint At(long double n, const Vector& warm, bool all_starts = false) {
    const bool mixture = family_ == Family::Geometric2 || family_ == Family::Geometric3;
    FixedOptima objective(fitter_, family_, cut_, n);
    Maximum maximum = MaximiseNewton(objective, box_, warm);
    if (mixture && (all_starts || starts_everywhere_ || !followed_ || BranchMayPass(n, maximum))) {
      std::vector<Maximum> known = {maximum};
      for (const Vector& start : StartingPoints(family_, cut_.mean)) {
        const Maximum other = MaximiseNewton(objective, box_, start, &known);
        if (other.value > maximum.value) maximum = other;
        known.push_back(other);
      }
      Follow(known, maximum);
    }
    ProfilePoint point;
    point.n = n;
    point.theta = maximum.theta;
    point.value = maximum.value;
    if (const std::optional<long double> slope = objective.SlopeAt(maximum.theta)) {
      point.slope = *slope;
      return point;
    }
    long double value;
    Vector gradient{};
    Matrix hessian{};
    ModelFitter::FullDerivatives by_n;
    fitter_.Full(family_, cut_, n, maximum.theta, Order::Value, value, gradient, hessian, &by_n);
    point.slope = by_n.by_n;
    return point;
  }

  // Whether no starting point, run at `point.n`, passes `point.value`.
  bool StartsConfirm(const ProfilePoint& point) {
    FixedOptima objective(fitter_, family_, cut_, point.n);
    std::vector<Maximum> known = {MaximiseNewton(objective, box_, point.theta)};
    for (const Vector& start : StartingPoints(family_, cut_.mean)) {
      const Maximum other = MaximiseNewton(objective, box_, start, &known);
      if (other.value > point.value) return false;
      known.push_back(other);
    }
    return true;
  }

  // An end found directly: the root of the d + 1 equations
  //   d h / d theta = 0,  h(N, theta) = cut
  // by Newton's method in (theta, ln N) from `start` (Venzon and
  // Moolgavkar 1988). None when it does not settle on a point beyond the
  // top on the side asked for, where theta maximises h_N.
  std::optional<ProfilePoint> DirectEnd(const Vector& start, long double cut, bool upper,
                                        long double top_n, long double cap) {
    const int d = ParameterCount(family_);
    Vector point = start;  // theta, then ln N at index d
    long double previous_miss = Infinity;
    for (int step = 0; step < MaxDirectSteps; ++step) {
      const long double n = Exp(point[d]);
      if (!(n > cut_.seen) || !(n <= 2 * cap)) return std::nullopt;
      for (int i = 0; i < d; ++i) {
        if (point[i] < box_.low[i] || point[i] > box_.high[i]) return std::nullopt;
      }
      long double value;
      Vector gradient{};
      Matrix hessian{};
      ModelFitter::FullDerivatives by_n;
      fitter_.Full(family_, cut_, n, point, Order::Hessian, value, gradient, hessian, &by_n);
      if (!std::isfinite(value)) return std::nullopt;
      // Newton's method is left to the bracketing search once it stops
      // closing in on the cut.
      const long double miss = std::fabs(value - cut);
      if (step >= 2 && miss > previous_miss) return std::nullopt;
      previous_miss = miss;
      Matrix jacobian{};
      Vector residual{};
      for (int i = 0; i < d; ++i) {
        for (int j = 0; j < d; ++j) jacobian[i][j] = hessian[i][j];
        jacobian[i][d] = n * by_n.by_n_theta[i];
        jacobian[d][i] = gradient[i];
        residual[i] = -gradient[i];
      }
      jacobian[d][d] = n * by_n.by_n;
      residual[d] = cut - value;
      Vector delta{};
      if (!Solve(jacobian, residual, d + 1, delta)) return std::nullopt;
      long double largest = 0;
      for (int i = 0; i <= d; ++i) largest = std::max(largest, std::fabs(delta[i]));
      if (largest > 2) {
        for (int i = 0; i <= d; ++i) delta[i] *= 2 / largest;
      }
      for (int i = 0; i <= d; ++i) point[i] += delta[i];
      if (largest < DirectTolerance) {
        ProfilePoint end;
        end.n = Exp(point[d]);
        if (upper ? !(end.n > top_n) : !(end.n < top_n)) return std::nullopt;
        if (!(end.n > cut_.seen) || end.n > cap) return std::nullopt;
        for (int i = 0; i < d; ++i) end.theta[i] = point[i];
        // The point must be the maximum over theta at its N (as At finds
        // it), within the box, and the profile must cross the cut there
        // in the right sense.
        const ProfilePoint checked = At(end.n, end.theta);
        if (!(std::fabs(checked.value - cut) <= 1e-9L * std::max(1.0L, std::fabs(cut)))) {
          return std::nullopt;
        }
        if (upper ? !(checked.slope < 0) : !(checked.slope > 0)) return std::nullopt;
        return checked;
      }
    }
    return std::nullopt;
  }

  // The end between `inside` (at or above the cut) and `outside` (below),
  // to EndTolerance: Newton steps on l_p - cut from the latest point while
  // they stay inside the bracket and at least halve the distance to the
  // cut, else bisection; a step below the tolerance is taken across the
  // root, which closes the bracket. Returns the point below the cut next
  // to the root, and leaves `inside` the last point above it.
  ProfilePoint End(ProfilePoint& inside, ProfilePoint outside, long double cut) {
    ProfilePoint last =
        std::fabs(inside.value - cut) < std::fabs(outside.value - cut) ? inside : outside;
    long double previous_miss = Infinity;
    for (int step = 0; step < MaxEndSteps; ++step) {
      const long double low = std::min(inside.n, outside.n);
      const long double high = std::max(inside.n, outside.n);
      const long double width = high - low;
      if (width <= EndTolerance * high) break;
      const long double miss = std::fabs(last.value - cut);
      long double next = std::numeric_limits<long double>::quiet_NaN();
      if (last.slope != 0 && std::isfinite(last.slope) && miss <= previous_miss / 2) {
        next = last.n - (last.value - cut) / last.slope;
      }
      previous_miss = miss;
      if (std::fabs(next - last.n) < EndTolerance / 4 * last.n) {
        const bool last_inside = last.value >= cut;
        const long double toward = (last_inside ? outside.n : inside.n) > last.n ? 1 : -1;
        next = last.n * (1 + toward * EndTolerance / 2);
      } else if (!(next > low && next < high)) {
        next = (low + high) / 2;
        previous_miss = Infinity;
      }
      const bool nearer_inside = std::fabs(next - inside.n) <= std::fabs(next - outside.n);
      const ProfilePoint point = At(next, (nearer_inside ? inside : outside).theta);
      if (point.value >= cut) {
        inside = point;
      } else {
        outside = point;
      }
      last = point;
    }
    return outside;
  }

 private:
  // Keeps the maxima of `found` that are finite and lie outside the
  // quadratic reach of the best (as MaximiseNewton measures it), the
  // branches to follow.
  void Follow(const std::vector<Maximum>& found, const Maximum& best) {
    const int d = ParameterCount(family_);
    const long double margin = KnownMargin * std::max(1.0L, std::fabs(best.value));
    branches_.clear();
    followed_ = true;
    for (const Maximum& other : found) {
      if (!std::isfinite(other.value) || other.theta == best.theta) continue;
      if (std::fabs(other.value - best.value) <= margin) continue;
      long double distance = 0;
      for (int i = 0; i < d; ++i) {
        for (int j = 0; j < d; ++j) {
          distance -= (other.theta[i] - best.theta[i]) * best.hessian[i][j] *
                      (other.theta[j] - best.theta[j]);
        }
      }
      if (distance >= 0 && distance < 1) continue;
      branches_.push_back(other.theta);
    }
  }

  // Whether a followed branch reaches `warm` (the maximum from the
  // neighbour's maximiser) at `n`, where the starts' best could pass it;
  // each branch moves on to where its search ended, and one that settles
  // within KnownMargin below `warm` has joined its value (a limit on a
  // ridge of the same fit) and is dropped, as the starts drop it.
  bool BranchMayPass(long double n, const Maximum& warm) {
    FixedOptima objective(fitter_, family_, cut_, n);
    const std::vector<Maximum> known = {warm};
    const long double margin = KnownMargin * std::max(1.0L, std::fabs(warm.value));
    bool passes = false;
    std::vector<Vector> kept;
    for (const Vector& branch : branches_) {
      const Maximum other = MaximiseNewton(objective, box_, branch, &known);
      if (!(other.value < warm.value)) passes = true;
      if (other.value < warm.value - margin) kept.push_back(other.theta);
    }
    branches_ = kept;
    return passes;
  }

  ModelFitter& fitter_;
  Family family_;
  const CutCounts& cut_;
  Box box_;
  bool starts_everywhere_;
  bool followed_ = false;
  std::vector<Vector> branches_;
};

long double Cap(const CutCounts& cut) { return std::max(1e5L, 1000 * cut.seen); }

// The interval; `decisive` receives the points of the profile that fixed
// its ends: an end found directly, the first point beyond the cut on each
// side, and the two points about each end.
ProfileInterval Interval(ModelFitter& fitter, const FamilyFit& fit, const CutCounts& cut,
                         bool starts_everywhere, std::vector<ProfilePoint>& decisive) {
  ProfileInterval interval;
  const long double k = cut.seen;
  if (!std::isfinite(fit.optima) || fit.optima > LargestProfiled) {
    interval.low = k;
    interval.high = Infinity;
    return interval;
  }
  // At a limit where p(0) -> 1 the profile rises toward it for ever: only
  // the lower end is sought, from the fit at the face.
  const bool unbounded = LimitIsInfinite(fit.limit);
  // The top: (theta, N) together, N within [max(k_tau, 0.9 N^), 1.1 N^ + 1]
  // about the estimate N^ = k_tau S0 / S1 (the profile's maximum lies near
  // it, not at it; where it lies beyond, the top is taken at the window's
  // edge).
  const int d = ParameterCount(fit.family);
  const long double cap = Cap(cut);
  JointOptima joint(fitter, fit.family, cut);
  Box box = SearchBox(fit.family);
  box.low[d] = std::max(k, TopWindowLow * fit.optima);
  box.high[d] = TopWindowHigh * fit.optima + 1;
  Vector start = fit.theta;
  start[d] = fit.optima;
  const Maximum top = MaximiseNewton(joint, box, start);
  const long double cut_value = top.value - ChiSquare95Half;
  Profile profile(fitter, fit, cut, starts_everywhere);
  ProfilePoint peak;
  peak.n = top.theta[d];
  peak.theta = top.theta;
  peak.value = top.value;
  // Where the profile's quadratic model about the top (slope s, which is 0
  // unless the top lies at an edge of its window, curvature c) meets the
  // cut on either side, and the inner maximiser there.
  Vector theta_slope{};
  const long double curvature = joint.ProfileCurvature(top, theta_slope);
  long double top_slope;
  {
    long double value;
    Vector gradient{};
    Matrix hessian{};
    joint.Evaluate(top.theta, Order::Gradient, value, gradient, hessian);
    top_slope = gradient[d];
  }
  auto reach_toward = [&](long double sign) {
    const long double s = sign * top_slope;
    if (curvature > 0) {
      return (s + std::sqrt(s * s + 2 * curvature * ChiSquare95Half)) / curvature;
    }
    if (s < 0) return ChiSquare95Half / -s;
    return std::max(1.0L, peak.n / 2);
  };
  const long double reach = reach_toward(1);
  auto predicted = [&](long double n) {
    Vector start = peak.theta;
    for (int i = 0; i < d; ++i) start[i] += theta_slope[i] * (n - peak.n);
    start[d] = Ln(n);
    return start;
  };

  // Upper end: directly from the quadratic prediction; else from the top
  // outwards, the distance multiplied by 4 until below the cut or at the
  // cap.
  const long double upper_guess = std::min(peak.n + reach, cap);
  if (unbounded) {
    interval.high = Infinity;
  } else if (const std::optional<ProfilePoint> end =
                 profile.DirectEnd(predicted(upper_guess), cut_value, true, peak.n, cap)) {
    interval.high = end->n;
    interval.theta_high = end->theta;
    decisive.push_back(*end);
  } else {
    ProfilePoint inside = peak;
    long double distance = std::max(reach, peak.n * 1e-6L);
    bool bounded = false;
    ProfilePoint outside;
    while (true) {
      const long double n = std::min(peak.n + distance, cap);
      const ProfilePoint point = profile.At(n, inside.theta);
      if (point.value < cut_value) {
        outside = point;
        decisive.push_back(point);
        bounded = true;
        break;
      }
      inside = point;
      if (n >= cap) break;
      distance *= 4;
    }
    if (bounded) {
      const ProfilePoint end = profile.End(inside, outside, cut_value);
      decisive.push_back(end);
      decisive.push_back(inside);
      interval.high = end.n;
      interval.theta_high = inside.theta;
    } else {
      interval.high = Infinity;
    }
  }
  // Lower end: k_tau itself when its profile is above the cut.
  const ProfilePoint at_k = profile.At(k, fit.theta, true);
  if (at_k.value >= cut_value) {
    interval.low = k;
    return interval;
  }
  const long double lower_guess = std::max(peak.n - reach_toward(-1), (k + peak.n) / 2);
  if (const std::optional<ProfilePoint> end =
          profile.DirectEnd(predicted(lower_guess), cut_value, false, peak.n, cap)) {
    interval.low = end->n;
    decisive.push_back(*end);
    return interval;
  }
  ProfilePoint inside = peak;
  long double distance = std::min(reach, peak.n - k);
  ProfilePoint outside = at_k;
  while (true) {
    const long double n = std::max(peak.n - distance, k);
    if (n <= k) break;
    const ProfilePoint point = profile.At(n, inside.theta);
    if (point.value < cut_value) {
      outside = point;
      decisive.push_back(point);
      break;
    }
    inside = point;
    distance *= 2;
  }
  const ProfilePoint end = profile.End(inside, outside, cut_value);
  interval.low = end.n;
  decisive.push_back(end);
  decisive.push_back(inside);
  return interval;
}

}  // namespace

long double ProfileCap(const CutCounts& cut) { return Cap(cut); }

ProfileInterval ProfileLikelihoodInterval(ModelFitter& fitter, const FamilyFit& fit,
                                          const CutCounts& cut, bool starts_everywhere) {
  std::vector<ProfilePoint> decisive;
  const ProfileInterval interval = Interval(fitter, fit, cut, starts_everywhere, decisive);
  // Where the starting points, run at a point that fixed an end, pass the
  // maximum the search took there, a branch was missed on the way: the
  // search is made again with the starts at every point.
  if (starts_everywhere ||
      !(fit.family == Family::Geometric2 || fit.family == Family::Geometric3)) {
    return interval;
  }
  Profile profile(fitter, fit, cut, false);
  for (const ProfilePoint& point : decisive) {
    if (!profile.StartsConfirm(point)) {
      decisive.clear();
      return Interval(fitter, fit, cut, true, decisive);
    }
  }
  return interval;
}

}  // namespace frq
