#include "estimators/log_sum_bound.h"

#include <cmath>

#include "estimators/ext_math.h"
#include "estimators/stirling.h"

namespace frq {

namespace {

// Error assumed for one logarithm from the platform (Ln, log1pl): 4 units
// in the last place of the result, at most 8 u relative. Measured: below
// one unit.
constexpr long double LibraryError = 8 * UnitRoundoff;

// ln((z - 1)!) for z = 1 .. 31, to 30 digits (Python's decimal module at 60
// digits, summing ln of 2 .. z - 1); the literals round to the nearest
// extended value, within u relative.
constexpr long double LnFactorialBelow[32] = {
    0,
    0,
    0,
    6.931471805599453094172321214582e-1L,
    1.791759469228055000812477358381e+0L,
    3.178053830347945619646941601297e+0L,
    4.787491742782045994247700934523e+0L,
    6.579251212010100995060178292904e+0L,
    8.525161361065414300165531036347e+0L,
    1.060460290274525022841722740072e+1L,
    1.280182748008146961120771787457e+1L,
    1.510441257307551529522570932925e+1L,
    1.750230784587388583928765290722e+1L,
    1.998721449566188614951736238706e+1L,
    2.255216385312342288557084982862e+1L,
    2.519122118273868150009343469352e+1L,
    2.789927138384089156608943926367e+1L,
    3.067186010608067280375836774950e+1L,
    3.350507345013688888400790236738e+1L,
    3.639544520803305357621562496268e+1L,
    3.933988418719949403622465239457e+1L,
    4.233561646075348502965987597071e+1L,
    4.538013889847690802616047395108e+1L,
    4.847118135183522387963964965050e+1L,
    5.160667556776437357044640248231e+1L,
    5.478472939811231919009334408361e+1L,
    5.800360522298051993929486275006e+1L,
    6.126170176100200198476558231308e+1L,
    6.455753862700633105895131802385e+1L,
    6.788974313718153498289113501021e+1L,
    7.125703896716800901007440704257e+1L,
    7.465823634883016438548764373418e+1L,
};

constexpr long double SmallestStirlingArgument = 32;

// Stirling's series: ln Gamma(z) = (z - 1/2) ln z - z + ln(2 pi)/2 + tail(z)
// with tail(z) = 1/(12 z) - 1/(360 z^3) + 1/(1260 z^5) - 1/(1680 z^7) + R,
// where for real z > 0 the remainder R lies between 0 and the next term,
// 1/(1188 z^9). |tail| < 1/(12 z) <= 1/384 for z >= 32, so its rounding
// errs by far less than u.
constexpr int TailTerms = 4;

}  // namespace

bool LogRunApproximable(long double z0, long double top) {
  return top >= SmallestStirlingArgument &&
         (z0 >= SmallestStirlingArgument || (z0 >= 1 && z0 == std::trunc(z0)));
}

// The exact sum is ln Gamma(top + 1) - ln Gamma(z0). Taking the two as
// separate values cancels: near top = 1e9 each is about 2e10, and their
// rounding alone is as large as the bound the searches need. So for z0 >= 32
// the difference is assembled from Stirling's series term by term,
//   ln Gamma(top + 1) - ln Gamma(z0)
//     = ln top + [(top - 1/2) ln top - top] - [(z0 - 1/2) ln z0 - z0]
//       + tail(top) - tail(z0)
//     = K ln top + (z0 - 1/2) log1p((K - 1) / z0) - (K - 1) + tail(top) - tail(z0)
// with K = count = top - z0 + 1, using ln top - ln z0 = log1p((K - 1) / z0).
// No two terms there nearly cancel except the last two of the first line,
// whose values lie below K. For a whole z0 below 32 ln Gamma(z0) = ln((z0 - 1)!)
// comes from the table and ln Gamma(top + 1) from the series:
//   (top + 1/2) ln top - top + ln(2 pi)/2 + tail(top) - ln((z0 - 1)!).
//
// Error. Every operation errs by at most u times its result's magnitude, the
// library logarithms by at most 8 u relative (carried into products by
// their factors, at most K or top + 1/2), and every result's magnitude is at
// most `magnitude` below (K (ln top + 1) in the first form: K ln top, and
// (z0 - 1/2) log1p((K - 1) / z0) <= K - 1; (top + 1) (ln top + 1) in the
// second). Some 12 such errors of at most 8 u each stay below 2^-57 times
// the magnitude; the bound takes 2^-55. The series' remainders add at most
// 1/(1188 z^9) at the smaller argument (both remainders are positive, so
// their difference is below the larger).
BoundedValue LogRunApproximation(long double z0, long double top, int32_t count,
                                 long double ln_top) {
  const long double k = static_cast<long double>(count);
  if (z0 >= SmallestStirlingArgument) {
    const long double spread = std::log1p((k - 1) / z0);
    const long double value = k * ln_top + (z0 - 0.5L) * spread - (k - 1) +
                              (StirlingSeries(top, TailTerms) - StirlingSeries(z0, TailTerms));
    const long double magnitude = k * (ln_top + 1);
    return {value, 0x1p-55L * magnitude + StirlingSeriesBound(z0, TailTerms)};
  }
  const long double value = (top + 0.5L) * ln_top - top + HalfLnTwoPi +
                            StirlingSeries(top, TailTerms) - LnFactorialBelow[static_cast<int>(z0)];
  const long double magnitude = (top + 1) * (ln_top + 1);
  return {value, 0x1p-55L * magnitude + StirlingSeriesBound(top, TailTerms)};
}

// Every term is a logarithm of an argument from 1 to top, so it is
// non-negative and at most ln top (8 u more as computed, and ln_top may lie
// 8 u below ln top). Then after i additions the running sum is at most
// i ln_top (1 + 2^-30) (the factor covers the 16 u and the growth (1 + u)^i
// of the roundings for every i below 2^31), and the i-th addition errs by at
// most half a unit in the last place of that sum, at most u times it. The
// errors of all additions add up to at most u ln_top (1 + 2^-30) K (K + 1) / 2,
// the logarithms' own errors to at most 8 u ln_top (1 + 2^-30) K.
long double RunningLogSumError(int32_t count, long double ln_top) {
  const long double k = static_cast<long double>(count);
  const long double largest_term = ln_top * (1 + 0x1p-30L);
  return largest_term * (UnitRoundoff * (k * (k + 1) / 2) + LibraryError * k);
}

}  // namespace frq
