#include "estimators/poisson_lognormal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "estimators/ext_math.h"
#include "testing/near.h"

namespace frq {
namespace {

using test::IsNear;

// ln p(x) of the Poisson-lognormal at 30 digits, from mpmath's tanh-sinh
// quadrature split at the integrand's mode and its tails, each value
// confirmed at 45 digits with other breakpoints:
//   python3 testing/mixed_poisson_reference.py
// The quadrature is held to 1e-13 relative in p(x), 1e-13 in ln p(x)
// (measured worst: 2e-15, at mu -30, sigma 12, x 1).
// Both ways in are checked: ln p(x) alone (its step chosen for counts up
// to x) and among the terms of a fit cut at MaxTau (the step for counts up
// to 100).
TEST(PoissonLognormal, MatchesAdaptiveQuadrature) {
  struct Case {
    long double mu;
    long double sigma;
    int32_t x;
    long double ln_pmf;
  };
  const Case cases[] = {
      {0L, 0.3L, 0, -0.9991155934721823530322L},    {0L, 0.3L, 1, -1.043826651334046630995L},
      {0L, 0.3L, 2, -1.699354495312888075593L},     {0L, 0.3L, 5, -5.192950292600852423365L},
      {4.5L, 0.3L, 0, -32.87396652460729550879L},   {4.5L, 0.3L, 1, -29.98101380842044373102L},
      {4.5L, 0.3L, 60, -4.695069471854578486666L},  {4.5L, 0.3L, 100, -4.423672925990058018291L},
      {-2L, 1.5L, 0, -0.2526427989122350851796L},   {-2L, 1.5L, 1, -1.933012185716033181854L},
      {-2L, 1.5L, 3, -4.120973302138174509367L},    {-2L, 1.5L, 20, -9.696036965213170655018L},
      {1L, 3L, 0, -1.150548988762884459773L},       {1L, 3L, 1, -2.201846290419072277374L},
      {1L, 3L, 2, -2.760840542983794131862L},       {1L, 3L, 10, -4.412064524345212216353L},
      {1L, 3L, 100, -7.342541762190667876557L},     {-5L, 6L, 0, -0.2680778805614331647358L},
      {-5L, 6L, 1, -2.995762036048721540729L},      {-5L, 6L, 7, -5.312029523620236358176L},
      {-5L, 6L, 100, -8.595693719402910900204L},    {2L, 12L, 0, -0.8782021680715030625085L},
      {2L, 12L, 1, -3.432151324187001357529L},      {2L, 12L, 3, -4.507840354658257533917L},
      {2L, 12L, 50, -7.32849757218520000246L},      {2L, 12L, 100, -8.03252377676869069852L},
      {-30L, 12L, 0, -0.007436587659466938024188L}, {-30L, 12L, 1, -6.379833488367513701768L},
      {-30L, 12L, 100, -12.16560446245893949576L},
  };
  PoissonLognormalQuadrature quadrature;
  PmfTerms terms;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mu " << static_cast<double>(c.mu) << ", sigma "
                                    << static_cast<double>(c.sigma) << ", x " << c.x);
    const long double log_sigma = Ln(c.sigma);
    EXPECT_TRUE(IsNear(quadrature.LnPmf(c.mu, log_sigma, c.x), c.ln_pmf, 1e-13L));
    const int32_t count[] = {c.x};
    quadrature.Evaluate(c.mu, log_sigma, MaxTau,
                        c.x == 0 ? std::span<const int32_t>() : std::span<const int32_t>(count),
                        c.x == 0, Order::Value, terms);
    EXPECT_TRUE(IsNear(c.x == 0 ? terms.zero.log : terms.points[0].log, c.ln_pmf, 1e-13L));
  }
}

}  // namespace
}  // namespace frq
