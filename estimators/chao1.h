// Chao1's estimate of the optima not seen and the sample coverage estimate,
// formed in one place for the richness estimators and the sampling curve,
// so that the curve at n holds the main table's Chao1 and coverage bit for
// bit. Each takes n >= 1 and the counts f1 and f2 of the optima found once
// and twice.
#pragma once

#include <optional>

namespace frq {

// f0 = Chao1 - k, bias-corrected with the small-sample factor (n-1)/n as R
// vegan's specpool forms it:
//   ((n-1)/n) f1^2 / (2 f2), or ((n-1)/n) f1 (f1 - 1) / 2 when f2 = 0.
long double Chao1Excess(long double n, long double f1, long double f2);

// The partial derivatives of Chao1Excess in f1 and f2, each branch its own
// (0 in f2 when f2 = 0), for the delta method.
struct Chao1ExcessSlopes {
  long double by_f1 = 0;
  long double by_f2 = 0;
};
Chao1ExcessSlopes Chao1ExcessSlopesAt(long double n, long double f1, long double f2);

// The variance of the excess as vegan's specpool forms it, with a =
// (n-1)/n and r = f1/f2:
//   f2 (a/2 r^2 + a^2 r^3 + a^2/4 r^4), or, when f2 = 0,
//   a f1 (f1 - 1)/2 + a^2 f1 (2 f1 - 1)^2 / 4 - a^2 f1^4 / (4 (k + excess)).
// Negative only for counts that contradict k.
long double Chao1Variance(long double n, long double k, long double f1, long double f2);

// Chao's (1987) log-normal interval of k + excess with normal point z:
// [k + excess / C, k + excess C], C = exp(z sqrt(ln(1 + variance /
// excess^2))), and [k, k] when the excess is 0. The variance is >= 0.
struct Chao1Interval {
  long double low = 0;
  long double high = 0;
};
Chao1Interval Chao1LogNormalInterval(long double k, long double excess, long double variance,
                                     long double z);

// Chao and Jost (2012): 1 - (f1/n) (n-1) f1 / ((n-1) f1 + 2 f2), and 1 when
// f1 = 0; none for n = 1, where no pair of restarts exists and it is 0/0.
std::optional<long double> SampleCoverage(long double n, long double f1, long double f2);

}  // namespace frq
