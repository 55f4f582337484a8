#include "estimators/equal_basins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "estimators/ext_math.h"

namespace frq {

namespace {

// lambda > 0 with lambda / (1 - e^-lambda) = rho > 1, the zero-truncated
// Poisson rate whose mean is rho. The left side h is increasing and lies
// between lambda and lambda + 1, so [rho - 1, rho] brackets the root.
long double ZeroTruncatedRate(long double rho) {
  long double lo = std::max(rho - 1, 0.0L);
  long double hi = rho;
  for (int step = 0; step < 256 && hi - lo > hi * 0x1p-63L; ++step) {
    const long double mid = lo + (hi - lo) / 2;
    if (mid / -std::expm1(-mid) < rho) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo + (hi - lo) / 2;
}

// The mean and the central moments m[0..8] of the zero-truncated Poisson.
struct ZeroTruncatedMoments {
  long double mean = 0;
  long double m[9] = {};
};

ZeroTruncatedMoments MomentsOf(long double lambda) {
  ZeroTruncatedMoments z;
  if (lambda > 60) {
    // The Poisson's own (m[j+1] = lambda (j m[j-1] + dm[j]/dlambda)): the
    // truncation moves them by less than lambda^8 e^-lambda, 1e-12 of 1.
    const long double l = lambda;
    z.mean = l;
    const long double m[9] = {1,
                              0,
                              l,
                              l,
                              l + 3 * l * l,
                              l + 10 * l * l,
                              l + 25 * l * l + 15 * l * l * l,
                              l + 56 * l * l + 105 * l * l * l,
                              l + 119 * l * l + 490 * l * l * l + 105 * l * l * l * l};
    std::copy(m, m + 9, z.m);
    return z;
  }
  // Summed over c up to 30 standard deviations above the mean and 60 more:
  // what is left out lies below 1e-40.
  const auto top = static_cast<int32_t>(lambda + 30 * std::sqrt(lambda) + 60);
  long double total = 0;
  long double first = 0;
  long double p = lambda / std::expm1(lambda);  // P(c = 1)
  for (int32_t c = 1; c <= top; ++c) {
    total += p;
    first += c * p;
    p *= lambda / (c + 1);
  }
  z.mean = first / total;
  p = lambda / std::expm1(lambda);
  for (int32_t c = 1; c <= top; ++c) {
    const long double d = c - z.mean;
    long double power = p / total;
    for (int j = 0; j <= 8; ++j) {
      z.m[j] += power;
      power *= d;
    }
    p *= lambda / (c + 1);
  }
  return z;
}

// E[r^p d^q] for d = c - mean and r = d^2 - a d - m2 with a = m3 / m2: the
// part of c (c - 1) uncorrelated with c, centred.
struct JointMoments {
  long double value[4][6] = {};
};

JointMoments JointMomentsOf(const ZeroTruncatedMoments& z) {
  const long double a = z.m[3] / z.m[2];
  JointMoments joint;
  long double power[7] = {1};  // r^p as a polynomial in d
  for (int p = 0; p <= 3; ++p) {
    for (int q = 0; p * 2 + q <= 8 && q <= 5; ++q) {
      long double sum = 0;
      for (int j = 0; j <= 2 * p; ++j) sum += power[j] * z.m[j + q];
      joint.value[p][q] = sum;
    }
    long double next[7] = {};
    for (int j = 0; j <= 2 * p && j + 2 <= 6; ++j) {
      next[j] -= z.m[2] * power[j];
      next[j + 1] -= a * power[j];
      next[j + 2] += power[j];
    }
    std::copy(next, next + 7, power);
  }
  return joint;
}

// The joint cumulant of p copies of r and q of d (both of mean 0), from
// the moments by the sum over set partitions of the p + q places:
// (-1)^(b-1) (b-1)! times the product of the blocks' moments, b blocks;
// blocks of one place give 0.
class JointCumulant {
 public:
  JointCumulant(const JointMoments& joint, int p, int q) : joint_(joint), p_(p), size_(p + q) {}
  long double Value() {
    Place(0, 0);
    return sum_;
  }

 private:
  static constexpr int MaxPlaces = 5;

  void Place(int place, int blocks) {
    if (place == size_ || place == MaxPlaces) {
      long double product = 1;
      for (int b = 0; b < blocks; ++b) {
        int r = 0;
        int d = 0;
        for (int i = 0; i < size_; ++i) {
          if (block_of_[i] != b) continue;
          (i < p_ ? r : d) += 1;
        }
        if (r + d == 1) return;
        product *= joint_.value[r][d];
      }
      long double factor = blocks % 2 == 1 ? 1 : -1;
      for (int i = 2; i < blocks; ++i) factor *= i;
      sum_ += factor * product;
      return;
    }
    for (int b = 0; b <= blocks; ++b) {
      block_of_[place] = b;
      Place(place + 1, b == blocks ? blocks + 1 : blocks);
    }
  }

  const JointMoments& joint_;
  int p_;
  int size_;
  int block_of_[MaxPlaces] = {};
  long double sum_ = 0;
};

long double Cumulant(const JointMoments& joint, int p, int q) {
  return JointCumulant(joint, p, q).Value();
}

// 1/2 erfc(z / sqrt 2): P(Z >= z) for a standard normal Z.
long double NormalUpperTail(long double z) {
  return std::erfc(z * 0.7071067811865475244008443621048490393L) / 2;
}

// Q(a, x) = Gamma(a, x) / Gamma(a), the upper tail of Gamma(a, 1): the
// series of P below a + 1, Lentz's continued fraction above (Numerical
// Recipes, 6.2), and for a above 10^4 the cube-root normal approximation of
// Wilson and Hilferty (1931), within 1e-6 there.
long double GammaUpperTail(long double a, long double x) {
  if (x <= 0) return 1;
  if (a > 1e4L) {
    const long double ninth = 1 / (9 * a);
    return NormalUpperTail((std::cbrt(x / a) - (1 - ninth)) / std::sqrt(ninth));
  }
  const long double front = Exp(-x + a * Ln(x) - std::lgamma(a));
  if (x < a + 1) {
    long double term = 1 / a;
    long double sum = term;
    for (int i = 1; i < 100000 && term > sum * 0x1p-66L; ++i) {
      term *= x / (a + i);
      sum += term;
    }
    return std::max(1 - sum * front, 0.0L);
  }
  constexpr long double Tiny = 0x1p-16000L;
  long double b = x + 1 - a;
  long double c = 1 / Tiny;
  long double d = 1 / b;
  long double h = d;
  for (int i = 1; i < 100000; ++i) {
    const long double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < Tiny) d = Tiny;
    c = b + an / c;
    if (std::fabs(c) < Tiny) c = Tiny;
    d = 1 / d;
    const long double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < 0x1p-66L) break;
  }
  return std::min(front * h, 1.0L);
}

// The exact tail: every way to split the excess n - k over blocks of two or
// more restarts, each pattern (f[1] = k - m singletons and m larger blocks)
// weighted by its number of set partitions, n! / prod over c of
// (c!)^f[c] f[c]!, here relative to the all-singleton term:
// k! / (k - m)! / prod over c >= 2 of (c!)^f[c] f[c]!, a product of at most
// 30 factors each between 1/31! and 2^31, well inside the extended range.
class ExactTail {
 public:
  ExactTail(int32_t n, int32_t k, int64_t t)
      : k_(k), t_(t), excess_(n - k), max_parts_(std::min(k, excess_)) {
    long double factorial = 1;
    for (int32_t i = 1; i <= excess_ + 1; ++i) {
      factorial *= i;
      // Reciprocals once, so that the patterns cost multiplications only.
      reciprocal_[i] = 1.0L / i;
      reciprocal_factorial_[i] = 1 / factorial;
    }
  }
  long double Value() {
    Split(excess_, excess_, 0, 1, 0);
    return tail_ / total_;
  }

 private:
  // Parts of at most `largest` extra restarts, `left` to place.
  void Split(int32_t left, int32_t largest, int32_t parts, long double weight, int64_t t) {
    if (left == 0) {
      total_ += weight;
      if (t >= t_) tail_ += weight;
      return;
    }
    if (parts == max_parts_) return;
    for (int32_t x = std::min(left, largest); x >= 1; --x) {
      // A block of c = x + 1 restarts: c (c - 1) more pairs.
      const int32_t same = ++count_[x];
      Split(left - x, x, parts + 1,
            weight * static_cast<long double>(k_ - parts) * reciprocal_factorial_[x + 1] *
                reciprocal_[same],
            t + int64_t{x} * (x + 1));
      --count_[x];
    }
  }

  int32_t k_;
  int64_t t_;
  int32_t excess_;
  int32_t max_parts_;
  long double reciprocal_[EqualBasinsExactExcess + 2] = {};
  long double reciprocal_factorial_[EqualBasinsExactExcess + 2] = {};
  int32_t count_[EqualBasinsExactExcess + 1] = {};
  long double total_ = 0;
  long double tail_ = 0;
};

// k = 2, where T takes few values and the approximation misses by up to a
// factor 2: T rises with the gap d between the two blocks, and the first
// block holds X restarts, X binomial(n, 1/2) conditioned on 0 < X < n. So
//   P(T >= t) = (2 P(X <= (n - d) / 2) - 2^(1-n)) / (1 - 2^(1-n)),
// the binomial sum taken term by term down from (n - d) / 2 until the terms
// no longer count (some 6 sqrt(n) of them), its first term from ln Gamma.
long double TwoOptimaTail(int32_t n, int64_t gap) {
  if (gap == 0) return 1;
  const long double restarts = n;
  const int64_t top = (n - gap) / 2;
  long double term = Exp(std::lgamma(restarts + 1) - std::lgamma(top + 1.0L) -
                         std::lgamma(restarts - top + 1) - restarts * Ln(2));
  long double sum = 0;
  for (int64_t j = top; j >= 0 && term > sum * 0x1p-70L; --j) {
    sum += term;
    term *= j / (restarts - j + 1);
  }
  const long double ends = 2 * Exp(-restarts * Ln(2));  // X = 0 and X = n
  return std::clamp((2 * sum - ends) / (1 - ends), 0.0L, 1.0L);
}

}  // namespace

DispersionCumulants ConditionalDispersionCumulants(int32_t n, int32_t k) {
  const long double rho = static_cast<long double>(n) / k;
  const ZeroTruncatedMoments z = MomentsOf(ZeroTruncatedRate(rho));
  const JointMoments joint = JointMomentsOf(z);
  // kappa_pq: the joint cumulant of p copies of r and q of d, per optimum.
  const long double k20 = Cumulant(joint, 2, 0);
  const long double k30 = Cumulant(joint, 3, 0);
  const long double k02 = z.m[2];
  const long double k03 = z.m[3];
  const long double k12 = Cumulant(joint, 1, 2);
  const long double k21 = Cumulant(joint, 2, 1);
  const long double k22 = Cumulant(joint, 2, 2);
  const long double k13 = Cumulant(joint, 1, 3);
  const long double k31 = Cumulant(joint, 3, 1);
  const long double k32 = Cumulant(joint, 3, 2);
  // Given sum d = 0, T = k E[c (c - 1)] + sum r. The conditional cumulant
  // generating function of sum r is, to O(1/k),
  //   k K(s, t(s)) - 1/2 ln(K_tt(s, t(s)) / K_tt(0, 0)),
  // K the joint one of (r, d) per optimum and t(s) the saddlepoint of d at
  // 0: t = t2 s^2 + t3 s^3 + ..., from K_t(s, t) = E d. With
  // ln(K_tt / kappa02) = a1 s + (a2 - a1^2/2) s^2 + (a3 - a1 a2 + a1^3/3) s^3:
  const long double t2 = -k21 / (2 * k02);
  const long double t3 = -(k12 * t2 + k31 / 6) / k02;
  const long double a1 = k12 / k02;
  const long double a2 = (k22 / 2 + k03 * t2) / k02;
  const long double a3 = (k32 / 6 + k03 * t3 + k13 * t2) / k02;
  const long double pairs = z.mean * z.mean + z.m[2] - z.mean;  // E[c (c - 1)]
  DispersionCumulants cumulants;
  cumulants.mean = k * pairs - a1 / 2;
  cumulants.variance = k * k20 - (a2 - a1 * a1 / 2);
  cumulants.third = k * k30 - 3 * (a3 - a1 * a2 + a1 * a1 * a1 / 3);
  return cumulants;
}

long double PearsonThreeUpperTail(const DispersionCumulants& cumulants, long double x) {
  if (!(cumulants.variance > 0)) return x <= cumulants.mean ? 1 : 0;
  const long double sd = std::sqrt(cumulants.variance);
  const long double skew = cumulants.third / (sd * sd * sd);
  if (std::fabs(skew) < 1e-6L) return NormalUpperTail((x - cumulants.mean) / sd);
  // mean + sd (G - alpha) / sqrt(alpha) with G of Gamma(alpha, 1), alpha =
  // 4 / skew^2; a negative skew mirrors it.
  const long double alpha = 4 / (skew * skew);
  const long double scale = sd * std::fabs(skew) / 2;
  if (skew > 0) return GammaUpperTail(alpha, (x - cumulants.mean) / scale + alpha);
  return 1 - GammaUpperTail(alpha, (cumulants.mean - x) / scale + alpha);
}

long double ExactDispersionTail(int32_t n, int32_t k, int64_t t) {
  return ExactTail(n, k, t).Value();
}

std::optional<double> EqualBasinsPValue(const FrequencyClasses& record) {
  const int64_t n = record.n;
  const int64_t k = record.k;
  int64_t restarts = 0;
  int64_t optima = 0;
  int64_t pairs = 0;
  for (const FrequencyClass& entry : record.classes) {
    const int64_t c = entry.visits;
    restarts += c * entry.optima;  // each below 2^62, and the sum stops once above n
    optima += entry.optima;
    if (restarts > n) return std::nullopt;
    pairs += c * (c - 1) * entry.optima;  // at most n^2 < 2^62 while restarts <= n
  }
  if (restarts != n || optima != k) return std::nullopt;
  if (k == 1 || k == n) return 1;
  if (n - k <= EqualBasinsExactExcess) {
    return static_cast<double>(ExactDispersionTail(record.n, record.k, pairs));
  }
  if (k == 2) {
    // Two classes (c, n - c), or one of two optima found n / 2 times each.
    const FrequencyClass& first = record.classes.front();
    const int64_t gap = record.classes.size() == 1 ? 0 : n - 2 * int64_t{first.visits};
    return static_cast<double>(TwoOptimaTail(record.n, gap));
  }
  // T takes even values only: the tail from halfway to the next one down.
  const long double p = PearsonThreeUpperTail(ConditionalDispersionCumulants(record.n, record.k),
                                              static_cast<long double>(pairs - 1));
  return static_cast<double>(std::clamp(p, 0.0L, 1.0L));
}

namespace {

// P(T >= t | n, k) under equal basins for an even t, as EqualBasinsPValue
// decides it, for 1 < k < n.
long double NullTail(int32_t n, int32_t k, int64_t t, const DispersionCumulants& cumulants) {
  if (n - k <= EqualBasinsExactExcess) return ExactDispersionTail(n, k, t);
  if (k == 2) {
    // T = (n^2 + d^2) / 2 - n for the gap d between the two blocks.
    const long double squared = 2 * (static_cast<long double>(t) + n) -
                                static_cast<long double>(n) * static_cast<long double>(n);
    const long double root = squared > 0 ? std::ceil(std::sqrt(squared)) : 0;
    return TwoOptimaTail(n, static_cast<int64_t>(std::min<long double>(root, n)));
  }
  return std::clamp(PearsonThreeUpperTail(cumulants, static_cast<long double>(t - 1)), 0.0L, 1.0L);
}

}  // namespace

DispersionCumulants UniformCompositionDispersion(int32_t n, int32_t k) {
  // Y = c - 1 per optimum, N = n - k restarts beyond the first of each.
  const long double N = static_cast<long double>(n) - k;
  const long double K = k;
  const auto falling = [N](int r) {
    long double value = 1;
    for (int i = 0; i < r; ++i) value *= N - i;
    return value;
  };
  const auto rising = [K](int r) {
    long double value = 1;
    for (int i = 0; i < r; ++i) value *= K + i;
    return value;
  };
  // E[(Y)_r] = (N)_r r! / (k)^(r); (Y)_2^2 = (Y)_4 + 4 (Y)_3 + 2 (Y)_2.
  const long double pairs = falling(2) * 2 / rising(2);
  const long double fourth = falling(4) * 24 / rising(4);
  const long double third = falling(3) * 6 / rising(3);
  const long double square = fourth + 4 * third + 2 * pairs;
  const long double cross = 4 * falling(4) / rising(4);
  const long double mean_s = K * pairs;
  DispersionCumulants cumulants;
  cumulants.mean = mean_s + 2 * N;
  cumulants.variance = std::max(K * square + K * (K - 1) * cross - mean_s * mean_s, 0.0L);
  return cumulants;
}

int64_t EqualBasinsRejectionThreshold(int32_t n, int32_t k) {
  const DispersionCumulants null = ConditionalDispersionCumulants(n, k);
  // t* by bisection over the even values T takes: the tail falls as t rises.
  // T lies between 0 and (n - k + 1)(n - k), all counts in one optimum.
  const int64_t excess = int64_t{n} - k;
  int64_t low = 0;                           // not rejected (P(T >= 0) = 1)
  int64_t high = (excess + 1) * excess + 2;  // rejected: beyond every T
  while (high - low > 2) {
    const int64_t middle = low + (high - low) / 4 * 2;
    const int64_t even = middle > low ? middle : low + 2;
    if (NullTail(n, k, even, null) < 0.05L) {
      high = even;
    } else {
      low = even;
    }
  }
  return high;
}

double EqualBasinsPower(int32_t n, int32_t k) {
  if (k <= 1 || k >= n) return 0;
  const int64_t high = EqualBasinsRejectionThreshold(n, k);
  const DispersionCumulants alternative = UniformCompositionDispersion(n, k);
  if (!(alternative.variance > 0)) return alternative.mean >= high ? 1 : 0;
  // T is even: the tail from halfway to the next value down.
  const long double z =
      (static_cast<long double>(high) - 1 - alternative.mean) / std::sqrt(alternative.variance);
  return static_cast<double>(NormalUpperTail(z));
}

}  // namespace frq
