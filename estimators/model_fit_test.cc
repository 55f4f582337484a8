#include "estimators/model_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>
#include <utility>
#include <vector>

#include "estimators/ext_math.h"
#include "estimators/model_profile.h"
#include "input/frequency_classes.h"
#include "testing/landscapes.h"

namespace frq {
namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// The record the reader makes of these (multiplicity, count) lines.
FrequencyClasses Record(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& counts) {
  return test::ClassesOf(n, counts);
}

// The three records of the reference values, each with its cut.
struct Reference {
  const char* name;
  FrequencyClasses record;
  int32_t tau;
};
const Reference& R1() {
  static const Reference r{
      "R1",
      Record(142, {{1, 31}, {2, 12}, {3, 7}, {4, 4}, {5, 2}, {6, 2}, {7, 1}, {9, 1}, {12, 1}}), 8};
  return r;
}
const Reference& R2() {
  static const Reference r{"R2",
                           Record(400, {{1, 45},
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
                                        {15, 2},
                                        {20, 1},
                                        {31, 1}}),
                           10};
  return r;
}
const Reference& R3() {
  static const Reference r{"R3", Record(30, {{1, 12}, {2, 4}, {3, 2}, {4, 1}, {6, 1}}), 6};
  return r;
}

// The natural parameters of a fit, as the reference lists them: lambda;
// mu and the size; the components' (mean, weight) by ascending mean; the
// Poisson-lognormal's mu and sigma.
std::vector<long double> Natural(Family family, const Vector& theta) {
  switch (family) {
    case Family::Poisson:
      return {Exp(theta[0])};
    case Family::NegativeBinomial:
      return {Exp(theta[0]), Exp(theta[1])};
    case Family::PoissonLognormal:
      return {theta[0], Exp(theta[1])};
    case Family::Geometric2:
    case Family::Geometric3: {
      const int m = family == Family::Geometric2 ? 2 : 3;
      std::vector<std::pair<long double, long double>> components;
      long double total = 0;
      for (int j = 0; j < m; ++j) total += j == 0 ? 1 : Exp(theta[m + j - 1]);
      for (int j = 0; j < m; ++j) {
        components.push_back({Exp(theta[j]), (j == 0 ? 1 : Exp(theta[m + j - 1])) / total});
      }
      std::sort(components.begin(), components.end());
      std::vector<long double> natural;
      for (const auto& [mean, weight] : components) {
        natural.push_back(mean);
        natural.push_back(weight);
      }
      return natural;
    }
    case Family::FixedSizeNegativeBinomial:
      return {Exp(theta[0])};
  }
  return {};
}

::testing::AssertionResult IsRelativelyNear(long double actual, long double expected,
                                            long double relative) {
  if (std::fabs(actual - expected) <= relative * std::fabs(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hexfloat << actual << std::defaultfloat << " (" << static_cast<double>(actual)
         << ") is not within " << static_cast<double>(relative) << " relative of "
         << static_cast<double>(expected);
}

// The interior maxima of the reference records: 30-digit mpmath values
// (Newton's method on mpmath's derivatives from the best of a wide grid of
// starts; profile ends by bisection to 1e-10 relative, printed to 12
// digits, the optima seen more than tau times included), kept with their
// generator in testing/mixed_poisson_fits_reference.md. The Poisson-
// lognormal rows (sigma 1.24 and 2.22) are testing/mixed_poisson_reference.py's
// (30-digit tanh-sinh quadrature; the maximiser to about 1e-16), which does
// not profile.
TEST(ModelFit, InteriorMaximaMatchTheReference) {
  struct Case {
    const Reference& reference;
    Family family;
    long double log_likelihood;
    std::vector<long double> natural;
    long double estimate;
    long double low;   // NaN: not profiled
    long double high;  // infinite where the profile never falls to the cut
  };
  const long double NotProfiled = std::numeric_limits<long double>::quiet_NaN();
  const Case cases[] = {
      {R1(),
       Family::Poisson,
       -88.9989202009588L,
       {1.66218455553624L},
       74.815733060325L,
       65.7736463753L,
       86.6491183604L},
      {R1(),
       Family::NegativeBinomial,
       -83.1086340550162L,
       {0.493062594496972L, 0.21150651775259L},
       267.909845657856L,
       79.2506210102L,
       Infinity},
      {R2(),
       Family::Poisson,
       -319.988989012051L,
       {3.06051117812822L},
       162.328673315589L,
       156.84328847L,
       168.561557488L},
      {R2(),
       Family::NegativeBinomial,
       -291.907836310304L,
       {2.52764688480113L, 0.744414190425632L},
       233.213916085933L,
       181.422123077L,
       544.922113923L},
      {R2(),
       Family::Geometric2,
       -291.909370535681L,
       {1.15019866328961L, 0.283905076619986L, 3.27791008942757L, 0.716094923380014L},
       222.394763994723L,
       194.049775593L,
       Infinity},
      {R3(),
       Family::Poisson,
       -26.2906874798259L,
       {1.32301516534784L},
       27.2646818831203L,
       20.6730404049L,
       38.6210047687L},
      {R1(),
       Family::PoissonLognormal,
       -83.23753529719394302979L,
       {-0.6490857550280564008113L, 1.244600464709239576743L},
       132.8731575688313217148L,
       NotProfiled,
       NotProfiled},
      {R3(),
       Family::PoissonLognormal,
       -24.07834671795329059578L,
       {-2.793972195296336358708L, 2.219362217447110663262L},
       115.1648930823482405408L,
       NotProfiled,
       NotProfiled},
  };
  ModelFitter fitter;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reference.name << " " << FamilyName(c.family));
    const CutCounts cut = CutAt(c.reference.record, c.reference.tau);
    const FamilyFit fit = fitter.Fit(c.family, cut, nullptr);
    EXPECT_EQ(fit.limit, FitLimit::None);
    EXPECT_TRUE(IsRelativelyNear(fit.log_likelihood, c.log_likelihood, 1e-12L));
    const std::vector<long double> natural = Natural(c.family, fit.theta);
    ASSERT_EQ(natural.size(), c.natural.size());
    for (size_t i = 0; i < natural.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "parameter " << i);
      EXPECT_TRUE(IsRelativelyNear(natural[i], c.natural[i], 1e-8L));
    }
    EXPECT_TRUE(IsRelativelyNear(fit.estimate, c.estimate, 1e-9L));
    if (std::isnan(c.low)) continue;
    const ProfileInterval interval = ProfileLikelihoodInterval(fitter, fit, cut);
    EXPECT_TRUE(IsRelativelyNear(cut.above + interval.low, c.low, 1e-9L));
    if (std::isinf(c.high)) {
      EXPECT_EQ(interval.high, Infinity) << static_cast<double>(interval.high);
    } else {
      EXPECT_TRUE(IsRelativelyNear(cut.above + interval.high, c.high, 1e-9L));
    }
  }
}

// Where the supremum of the likelihood lies at the edge of the parameters,
// the fit names the limit and reaches the supremum (the reference's l_c,
// to its 10 decimals); where the limit puts p(0) -> 1 the estimate and the
// interval's upper end are infinite, not a huge finite number. The flat
// limit of geo2 on R3 keeps a finite estimate: that of a geometric law
// plus a constant on 0..tau, fitted by mpmath (l_c -23.98155894560001465,
// testing/mixed_poisson_reference.py).
TEST(ModelFit, BoundaryMaximaAreReportedAsLimits) {
  struct Case {
    const Reference& reference;
    Family family;
    FitLimit limit;
    long double log_likelihood;
    long double estimate;
  };
  const Case cases[] = {
      {R1(), Family::Geometric2, FitLimit::ZeroComponent, -83.0044730698L, Infinity},
      {R1(), Family::Geometric3, FitLimit::ZeroComponent, -83.0044730698L, Infinity},
      {R2(), Family::Geometric3, FitLimit::ZeroComponent, -291.8940983209L, Infinity},
      {R3(), Family::NegativeBinomial, FitLimit::LogSeries, -24.1582957165L, Infinity},
      {R3(), Family::Geometric2, FitLimit::FlatComponent, -23.9815589456L,
       56.05766625235861779805L},
      {R3(), Family::Geometric3, FitLimit::ZeroComponent, -23.9806339638L, Infinity},
  };
  ModelFitter fitter;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reference.name << " " << FamilyName(c.family));
    const CutCounts cut = CutAt(c.reference.record, c.reference.tau);
    const FamilyFit fit = fitter.Fit(c.family, cut, nullptr);
    EXPECT_EQ(fit.limit, c.limit);
    EXPECT_TRUE(IsRelativelyNear(fit.log_likelihood, c.log_likelihood, 2e-11L));
    const ProfileInterval interval = ProfileLikelihoodInterval(fitter, fit, cut);
    if (std::isinf(c.estimate)) {
      EXPECT_TRUE(LimitIsInfinite(fit.limit));
      EXPECT_EQ(fit.estimate, Infinity) << static_cast<double>(fit.estimate);
      EXPECT_EQ(interval.high, Infinity) << static_cast<double>(interval.high);
    } else {
      EXPECT_TRUE(IsRelativelyNear(fit.estimate, c.estimate, 1e-9L));
    }
    EXPECT_GE(interval.low, cut.seen);
  }
}

// Full at a theta it evaluated last, at another N or after evaluations of
// other kinds, gives the bits a fitter evaluating it afresh gives.
TEST(ModelFit, FullAtTheSameThetaAgainMatchesAFreshEvaluation) {
  const CutCounts cut = CutAt(R2().record, R2().tau);
  for (const Family family : {Family::NegativeBinomial, Family::Geometric3,
                              Family::PoissonLognormal, Family::FixedSizeNegativeBinomial}) {
    const Vector theta = StartingPoints(family, cut.mean)[0];
    Vector other = theta;
    other[0] += 0.25L;
    struct Result {
      long double value = 0;
      Vector gradient{};
      Matrix hessian{};
      ModelFitter::FullDerivatives by_n;
    };
    auto full = [&](ModelFitter& fitter, const Vector& at, long double n, Order order) {
      Result r;
      fitter.Full(family, cut, n, at, order, r.value, r.gradient, r.hessian, &r.by_n);
      return r;
    };
    auto expect_same = [&](const Result& a, const Result& b) {
      EXPECT_EQ(a.value, b.value) << FamilyName(family);
      EXPECT_EQ(a.gradient, b.gradient) << FamilyName(family);
      EXPECT_EQ(a.hessian, b.hessian) << FamilyName(family);
      EXPECT_EQ(a.by_n.by_n, b.by_n.by_n) << FamilyName(family);
      EXPECT_EQ(a.by_n.by_n_theta, b.by_n.by_n_theta) << FamilyName(family);
    };
    ModelFitter reused;
    full(reused, theta, 600, Order::Gradient);
    ModelFitter fresh_n;
    expect_same(full(reused, theta, 700, Order::Gradient),
                full(fresh_n, theta, 700, Order::Gradient));
    ModelFitter fresh_order;
    expect_same(full(reused, theta, 700, Order::Hessian),
                full(fresh_order, theta, 700, Order::Hessian));
    long double value;
    Vector gradient{};
    Matrix hessian{};
    reused.Conditional(family, cut, other, Order::Hessian, value, gradient, hessian);
    ModelFitter fresh_after;
    expect_same(full(reused, theta, 700, Order::Hessian),
                full(fresh_after, theta, 700, Order::Hessian));
    ModelFitter fresh_other;
    expect_same(full(reused, other, 700, Order::Hessian),
                full(fresh_other, other, 700, Order::Hessian));
  }
}

}  // namespace
}  // namespace frq
