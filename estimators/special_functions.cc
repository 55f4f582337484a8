#include "estimators/special_functions.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/digamma.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/trigamma.hpp>
#include <cmath>

#include "estimators/ext_math.h"
#include "estimators/stirling.h"

namespace frq {

namespace {

namespace policies = boost::math::policies;

// Errors become values (NaN, infinity) with errno set; nothing throws.
using NoThrow = policies::policy<policies::domain_error<policies::errno_on_error>,
                                 policies::pole_error<policies::errno_on_error>,
                                 policies::overflow_error<policies::errno_on_error>,
                                 policies::underflow_error<policies::ignore_error>,
                                 policies::denorm_error<policies::ignore_error>,
                                 policies::evaluation_error<policies::errno_on_error>,
                                 policies::rounding_error<policies::errno_on_error>,
                                 policies::indeterminate_result_error<policies::errno_on_error>,
                                 policies::promote_float<false>, policies::promote_double<false>>;

// ln x! for x >= 16 by Stirling's series with all its terms, which leave
// out less than 2e-23 there (estimators/stirling.h), written as
// (x + 1/2) ln x - x + ln(2 pi)/2 + S(x).
long double StirlingTail(long double x) { return StirlingSeries(x, StirlingTerms); }

// psi(x + 1) - ln x for x >= 16: 1/(2x) - sum over m >= 1 of
// B_2m / (2m x^2m), cut after m = 7, whose first term left out is below
// 3e-20 there (B_16 = -3617/510).
long double DigammaTail(long double x) {
  static constexpr long double Coefficients[] = {
      1.0L / 12, -1.0L / 120, 1.0L / 252, -1.0L / 240, 1.0L / 132, -691.0L / 32760, 1.0L / 12,
  };
  const long double y = 1 / (x * x);
  long double sum = 0;
  for (int m = 6; m >= 0; --m) sum = sum * y + Coefficients[m];
  return 1 / (2 * x) - sum * y;
}

}  // namespace

long double LnGamma(long double x) { return boost::math::lgamma(x, NoThrow()); }

long double Digamma(long double x) { return boost::math::digamma(x, NoThrow()); }

long double Trigamma(long double x) { return boost::math::trigamma(x, NoThrow()); }

long double LnFalling(long double n, long double k) {
  if (k == 0) return 0;
  const long double rest = n - k;
  if (rest >= 16) {
    // (rest + 1/2) ln(n / rest) + k ln n - k + S(n) - S(rest): no term is
    // much larger than the result.
    return (rest + 0.5L) * std::log1p(k / rest) + k * Ln(n) - k + StirlingTail(n) -
           StirlingTail(rest);
  }
  return LnGamma(n + 1) - LnGamma(rest + 1);
}

long double LnFallingSlope(long double n, long double k) {
  if (k == 0) return 0;
  const long double rest = n - k;
  if (rest >= 16) {
    // The difference of the logarithms as one log1p; what remains of each
    // psi is small and formed with its own relative precision.
    return std::log1p(k / rest) + (DigammaTail(n) - DigammaTail(rest));
  }
  return Digamma(n + 1) - Digamma(rest + 1);
}

long double LnFallingCurvature(long double n, long double k) {
  if (k == 0) return 0;
  return Trigamma(n + 1) - Trigamma(n - k + 1);
}

long double ChiSquareUpperTail(long double x, int df) {
  if (!(x > 0)) return 1;
  return boost::math::gamma_q(static_cast<long double>(df) / 2, x / 2, NoThrow());
}

}  // namespace frq
