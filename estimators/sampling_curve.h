// The sampling curve of n restarts: the expected number of distinct optima
// k_m and the sample coverage C_m after m restarts, interpolated below n
// (rarefaction), k and the coverage estimate at n, and extrapolated above n
// from the Chao1 estimate of the optima not seen (Chao, Gotelli, Hsieh et
// al. 2014, Ecological Monographs 84:45; Chao and Jost 2012, Ecology
// 93:2533), each count with a 95% interval; and the extra restarts the
// extrapolation says are needed to reach a coverage or a share of Chao1.
//
// Everything is formed from the record the reader makes of a file: n, k
// (the file's k, which need not be the sum of the f_c) and the classes
// present, so a cost grows with the number of classes, never with n.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "input/frequency_classes.h"

namespace frq {

// ln [C(n-m, c) / C(n, c)] = ln [C(n-c, m) / C(n, m)], the log of the chance
// that a given optimum found c times in n restarts is missed by m restarts
// drawn from them without replacement. 0 when m or c is 0, minus infinity
// when m + c > n. For 0 <= m, c and n < 2^31: to a few units in the last
// place, in a constant time (at most 16 logarithms).
long double LnMissChance(int64_t n, int64_t m, int64_t c);

enum class CurveMethod { Interpolated, Observed, Extrapolated };

struct CurvePoint {
  int64_t m = 0;
  CurveMethod method = CurveMethod::Observed;
  long double optima = 0;      // k_m
  long double optima_low = 0;  // the 95% interval of k_m, which holds it
  long double optima_high = 0;
  long double coverage = 0;      // C_m
  long double coverage_low = 0;  // the 95% interval of C_m, within [0, 1]
  long double coverage_high = 0;
};

// The extra restarts after which the extrapolation reaches a goal: a whole
// number >= 0 (exact while below 2^63), or none when it never does.
using ExtraRestarts = std::optional<long double>;

// Share of the sample coverage and of Chao1 that the effort columns aim at.
inline constexpr long double CoverageGoal = 0.99L;
inline constexpr long double Chao1ShareGoal = 0.9L;

// The curve of one sample. For m < n, summed over the classes:
//   k_m = sum f_c [1 - C(n-c, m) / C(n, m)]
//   C_m = 1 - sum f_c (c/n) C(n-c, m) / C(n-1, m)
// at m = n, k and C_n = 1 - (f1/n) A; for m > n:
//   k_m = k + f0 [1 - (1 - f1 / (n f0 + f1))^(m-n)]
//   C_m = 1 - (f1/n) A^(m-n+1),   A = (n-1) f1 / ((n-1) f1 + 2 f2),
// with f0 = Chao1 - k and C_n the Chao1 excess and the coverage estimate
// of estimators/chao1.h, the values of estimators/richness.h. A is taken
// as 1 when (n-1) f1 + 2 f2 is 0 (n = 1, where the coverage estimate is
// 0/0): the coverage then stays at 1 - f1/n.
class SamplingCurve {
 public:
  // For a record the reader accepted (n >= 1).
  explicit SamplingCurve(FrequencyClasses record);

  // The point at m >= 1, its interval from the unconditional variance of
  // Colwell et al. (2012, Journal of Plant Ecology 5:3), the f_c taken as
  // multinomial counts among k + f0 optima and n held fixed:
  //   var k_m = sum d_c^2 f_c - (sum d_c f_c)^2 / (k + f0),
  // d_c the derivative of k_m in f_c (1 - C(n-c, m)/C(n, m) below n; above
  // n, 1 plus what f1 and f2 add through f0 and the rate: the delta method);
  // k_m -+ 1.96 sd, the low end at least 0.
  //
  // The interval of C_m is formed the same way, the f_c multinomial counts
  // among k + f0 optima and n fixed, by the delta method:
  //   var C_m = sum e_c^2 f_c - (sum e_c f_c)^2 / (k + f0),
  // e_c the derivative of C_m in f_c. Below n, e_c = -(c/n) C(n-c, m) /
  // C(n-1, m). From n on (t = m - n >= 0) only f1 and f2 count:
  //   e_1 = -A^(t+1) / n - (f1/n) (t+1) A^t 2 (n-1) f2 / D^2,
  //   e_2 = (f1/n) (t+1) A^t 2 (n-1) f1 / D^2,   D = (n-1) f1 + 2 f2,
  // and e_c = 0 for c > 2 (every e_c is 0 when f1 = 0 or D = 0). C_m -+
  // 1.96 sd, cut to [0, 1] but never past C_m (which counts that overshoot
  // n can put below 0).
  CurvePoint At(int64_t m) const;

  // The points at CurveRestarts(n, end).
  std::vector<CurvePoint> Points(int64_t end) const;

  // k_m and C_m alone, for m >= 1.
  long double Optima(int64_t m) const;
  long double Coverage(int64_t m) const;

  // The fewest extra restarts t >= 0 with C_(n+t) >= CoverageGoal: 0 when
  // C_n already is; none when C_m cannot grow (f1 > 0 with f2 = 0 or
  // n = 1: the extrapolation then keeps C_n, having no optimum found twice
  // to tell how fast new ones turn up).
  ExtraRestarts RestartsForCoverage() const;

  // The fewest extra restarts t >= 0 with k_(n+t) >= Chao1ShareGoal (k + f0)
  // (Chao et al. 2009, Ecology 90:1125, decided on the curve): 0 when k
  // already is; always reached, since k_m tends to k + f0.
  ExtraRestarts RestartsForChao1Share() const;

  int64_t n() const { return record_.n; }
  int64_t k() const { return record_.k; }
  long double f0() const { return f0_; }

 private:
  long double ExtrapolatedOptima(long double extra) const;
  long double ExtrapolatedCoverage(long double extra) const;
  long double ExtrapolatedVariance(long double extra) const;
  long double ExtrapolatedCoverageVariance(long double extra) const;
  // The delta-method variance of a quantity whose slope is `by_f1` in f1,
  // `by_f2` in f2 and `by_other` in every other f_c, the counts taken as
  // Poisson given k + f0 (Colwell et al. 2012): sum d_c^2 f_c - (sum d_c
  // f_c)^2 / (k + f0).
  long double ClassVariance(long double by_f1, long double by_f2, long double by_other) const;

  FrequencyClasses record_;
  long double f1_ = 0;
  long double f2_ = 0;
  long double f0_ = 0;
  long double ln_q_ = 0;  // ln(1 - f1 / (n f0 + f1)); used when f0 > 0
  long double ln_a_ = 0;  // ln A
  long double observed_coverage_ = 1;
  // (n - sum c f_c) / n: 0 for a table whose classes account for n.
  long double coverage_residue_ = 0;
};

// The restarts m at which a curve ending at `end` is drawn for n restarts:
// 40 evenly spread from 1 to n - 1 (every one when there are fewer), n,
// and 40 evenly spread above n up to `end` (every one when there are
// fewer; none when end <= n), in increasing order.
std::vector<int64_t> CurveRestarts(int64_t n, int64_t end);

// Points a curve takes on each side of n, at most.
inline constexpr int64_t CurveSidePoints = 40;

}  // namespace frq
