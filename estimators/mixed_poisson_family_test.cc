#include "estimators/mixed_poisson_family.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ios>
#include <utility>
#include <vector>

#include "estimators/ext_math.h"
#include "estimators/model_fit.h"
#include "input/frequency_classes.h"

namespace frq {
namespace {

// A function of up to MaxParameters variables with its analytic gradient
// and Hessian.
using Analytic =
    std::function<void(const Vector& at, long double& value, Vector& gradient, Matrix& hessian)>;

// The derivative of `of(at)` along coordinate i by the five-point stencil
// (f(-2h) - 8 f(-h) + 8 f(h) - f(2h)) / 12h, whose error is h^4 f^(5) / 30
// plus about 10^-19 |f| / h of rounding.
long double Difference(const std::function<long double(const Vector&)>& of, Vector at, int i,
                       long double h) {
  const long double x = at[i];
  long double f[4];
  const long double steps[4] = {-2 * h, -h, h, 2 * h};
  for (int s = 0; s < 4; ++s) {
    at[i] = x + steps[s];
    f[s] = of(at);
  }
  return (f[0] - 8 * f[1] + 8 * f[2] - f[3]) / (12 * h);
}

// The gradient against differences of the value, and the Hessian against
// differences of the gradient, at `at`, with step 10^-3: the stencil's
// error is then about 3e-14 f^(5) and its rounding about 1e-16 |f|, far
// below the tolerance 1e-8 (1 + |derivative|), while a wrong term of a
// derivative is off by a quantity of the order of the derivative itself.
void ExpectDerivativesMatch(const Analytic& analytic, int dimension, const Vector& at) {
  constexpr long double Step = 1e-3L;
  long double value;
  Vector gradient;
  Matrix hessian;
  analytic(at, value, gradient, hessian);
  for (int i = 0; i < dimension; ++i) {
    auto value_at = [&](const Vector& x) {
      long double v;
      Vector g;
      Matrix h;
      analytic(x, v, g, h);
      return v;
    };
    const long double by_value = Difference(value_at, at, i, Step);
    EXPECT_NEAR(static_cast<double>(gradient[i]), static_cast<double>(by_value),
                1e-8 * (1 + std::fabs(static_cast<double>(by_value))))
        << "gradient " << i;
    for (int j = 0; j < dimension; ++j) {
      auto gradient_at = [&](const Vector& x) {
        long double v;
        Vector g;
        Matrix h;
        analytic(x, v, g, h);
        return g[j];
      };
      const long double by_gradient = Difference(gradient_at, at, i, Step);
      EXPECT_NEAR(static_cast<double>(hessian[i][j]), static_cast<double>(by_gradient),
                  1e-8 * (1 + std::fabs(static_cast<double>(by_gradient))))
          << "Hessian " << i << ", " << j;
    }
  }
}

FrequencyClasses SpreadRecord() {
  // Counts of every size up to 10 and beyond, as record R2 of the
  // reference fits.
  FrequencyClasses record;
  record.n = 400;
  for (const auto& [visits, optima] : std::vector<std::pair<int32_t, int32_t>>{{1, 45},
                                                                               {2, 30},
                                                                               {3, 22},
                                                                               {4, 15},
                                                                               {5, 12},
                                                                               {6, 8},
                                                                               {7, 6},
                                                                               {8, 5},
                                                                               {9, 3},
                                                                               {10, 3},
                                                                               {12, 2},
                                                                               {31, 1}}) {
    record.classes.push_back({visits, optima});
    record.k += optima;
  }
  return record;
}

struct Point {
  Family family;
  int32_t tau;
  Vector theta;
};

// Two interior points of each family: a moderate one and one with unequal
// components, a large spread or many counts; the Poisson-lognormal at
// sigma 0.6 and 3.3 (the quadrature's step differs between them).
const std::vector<Point>& Points() {
  static const std::vector<Point> points = {
      {Family::Poisson, 6, {0.4L}},
      {Family::Poisson, 12, {1.7L}},
      {Family::NegativeBinomial, 6, {0.3L, -0.7L}},
      {Family::NegativeBinomial, 10, {1.2L, 1.9L}},
      {Family::Geometric2, 6, {-0.8L, 1.1L, 0.4L}},
      {Family::Geometric2, 10, {0.2L, 2.3L, -1.3L}},
      {Family::Geometric3, 6, {-1.5L, 0.3L, 1.6L, 0.5L, -0.4L}},
      {Family::Geometric3, 12, {-0.2L, 1.0L, 2.9L, 1.1L, -1.7L}},
      {Family::PoissonLognormal, 6, {0.1L, -0.5L}},
      {Family::PoissonLognormal, 10, {-2.3L, 1.2L}},
      {Family::FixedSizeNegativeBinomial, 8, {0.9L}},
  };
  return points;
}

TEST(ConditionalLikelihood, DerivativesMatchDifferences) {
  const FrequencyClasses record = SpreadRecord();
  ModelFitter fitter;
  for (const Point& point : Points()) {
    SCOPED_TRACE(testing::Message() << FamilyName(point.family) << " at tau " << point.tau
                                    << ", theta[0] " << static_cast<double>(point.theta[0]));
    const CutCounts cut = CutAt(record, point.tau);
    ExpectDerivativesMatch(
        [&](const Vector& at, long double& value, Vector& gradient, Matrix& hessian) {
          fitter.Conditional(point.family, cut, at, Order::Hessian, value, gradient, hessian);
        },
        ParameterCount(point.family), point.theta);
  }
}

// The likelihood of N optima up to tau in (theta, N) together, as the
// profile's joint search uses it: N is the last coordinate, at 1.7 k_tau
// (not a whole number).
TEST(FullLikelihood, DerivativesInThetaAndNMatchDifferences) {
  const FrequencyClasses record = SpreadRecord();
  ModelFitter fitter;
  for (const Point& point : Points()) {
    SCOPED_TRACE(testing::Message() << FamilyName(point.family) << " at tau " << point.tau
                                    << ", theta[0] " << static_cast<double>(point.theta[0]));
    const CutCounts cut = CutAt(record, point.tau);
    const int parameters = ParameterCount(point.family);
    Vector at = point.theta;
    at[parameters] = 1.7L * cut.seen;
    ExpectDerivativesMatch(
        [&](const Vector& x, long double& value, Vector& gradient, Matrix& hessian) {
          ModelFitter::FullDerivatives by_n;
          fitter.Full(point.family, cut, x[parameters], x, Order::Hessian, value, gradient, hessian,
                      &by_n);
          gradient[parameters] = by_n.by_n;
          hessian[parameters][parameters] = by_n.by_n_n;
          for (int i = 0; i < parameters; ++i) {
            hessian[i][parameters] = hessian[parameters][i] = by_n.by_n_theta[i];
          }
        },
        parameters + 1, at);
  }
}

// The pmf of each family sums to 1 over its whole support: the terms an
// evaluation gives, p(0) + S1 at tau = MaxTau, against the tail left
// beyond MaxTau, which for these means and spreads is below 10^-17.
TEST(FamilyEvaluator, ZeroAndPositiveMassesSumToOne) {
  const Point points[] = {
      {Family::Poisson, MaxTau, {1.2L}},
      {Family::NegativeBinomial, MaxTau, {0.5L, 0.8L}},
      {Family::Geometric2, MaxTau, {-0.5L, 0.7L, 0.3L}},
      {Family::Geometric3, MaxTau, {-1.0L, 0.2L, 0.7L, 0.2L, -0.6L}},
      {Family::PoissonLognormal, MaxTau, {-0.5L, -1.0L}},
      {Family::FixedSizeNegativeBinomial, MaxTau, {-1.0L}},
  };
  FamilyEvaluator evaluator;
  PmfTerms terms;
  for (const Point& point : points) {
    SCOPED_TRACE(FamilyName(point.family));
    evaluator.Evaluate(point.family, point.theta, point.tau, {}, true, Order::Value, terms);
    const long double total = Exp(terms.zero.log) + Exp(terms.positive.log);
    EXPECT_NEAR(static_cast<double>(total), 1.0, 1e-15);
  }
}

}  // namespace
}  // namespace frq
