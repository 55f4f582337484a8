#include "estimators/poisson_lognormal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "estimators/ext_math.h"
#include "estimators/stirling.h"

namespace frq {

namespace {

// The coarsest step, whose kernels are tabled.
constexpr long double CoarseStep = 1.0L / 24;
// h^2 kappa at most this, and h at most StepCap (see the header).
constexpr long double CurvatureBudget = 0.2L;
constexpr long double StepCap = 0.2L;
// Terms below this share of an integral's largest end its walk: 2^-64,
// and the drop of the log-integrand that the ranges are made to hold,
// 64 ln 2, with a margin.
constexpr long double Negligible = 0x1p-64L;
constexpr long double RangeDrop = 46;
// The normal weights and the rates are formed by products from node to
// node, restarted from an exact value every Block nodes: the error of such
// a product grows with the square of the distance (Block^2 / 2 units of
// the exponential's rounding), below 1e-15 here.
constexpr int64_t Block = 128;
constexpr long double Infinity = std::numeric_limits<long double>::infinity();
// Kernels below this are kept as 0: the x87 unit takes a hundred times
// longer on subnormal operands, and no integral the fits use is that small.
constexpr long double Smallest = 0x1p-16000L;
long double Flushed(long double value) { return value < Smallest ? 0 : value; }
long double Square(long double value) { return value * value; }

// The derivatives of the terms of a count x come from the sums of counts
// x + 1 .. x + 4 (see Evaluate): the kernels reach that far.
constexpr int32_t MaxShift = 4;
constexpr int32_t MaxKernel = MaxTau + MaxShift;

// 1/x for x = 1..MaxKernel: the kernels' recurrence K_x = K_(x-1) lambda (1/x)
// multiplies by it (a division takes four times as long).
long double Reciprocal(int32_t x) {
  static const auto table = [] {
    std::array<long double, MaxKernel + 1> values{};
    for (int32_t y = 1; y <= MaxKernel; ++y) values[static_cast<size_t>(y)] = 1.0L / y;
    return values;
  }();
  return table[static_cast<size_t>(x)];
}

// The tables at the coarse step: t_i = i / 24.
struct CoarseTables {
  static constexpr int64_t First = -4800;          // t = -200
  static constexpr int64_t Last = 144;             // t = 6
  static constexpr int64_t FirstPositive = -2640;  // t = -110: counts >= 1 from here
  static constexpr int64_t Width = Last - FirstPositive + 1;

  std::vector<long double> rate;  // lambda_i = e^(t_i), i in [First, Last]
  std::vector<long double> zero;  // K_0 = e^(-lambda_i)
  // K_x(t_i) = e^(-lambda) lambda^x / x! for x = 1..MaxKernel, and the sums
  // of K_1 .. K_x for x = 1..MaxTau, each a row over [FirstPositive, Last].
  std::vector<long double> kernel;
  std::vector<long double> positive;

  CoarseTables() {
    rate.resize(static_cast<size_t>(Last - First + 1));
    zero.resize(static_cast<size_t>(Last - First + 1));
    kernel.resize(static_cast<size_t>(MaxKernel * Width));
    positive.resize(static_cast<size_t>(MaxTau * Width));
    for (int64_t i = First; i <= Last; ++i) {
      const long double lambda = Exp(static_cast<long double>(i) * CoarseStep);
      const long double k0 = Exp(-lambda);
      rate[static_cast<size_t>(i - First)] = lambda;
      zero[static_cast<size_t>(i - First)] = k0;
      if (i < FirstPositive) continue;
      long double k = k0;
      long double sum = 0;
      for (int32_t x = 1; x <= MaxKernel; ++x) {
        k = Flushed(k * lambda * Reciprocal(x));
        const size_t column = static_cast<size_t>(i - FirstPositive);
        kernel[static_cast<size_t>(x - 1) * Width + column] = k;
        if (x > MaxTau) continue;
        sum += k;
        positive[static_cast<size_t>(x - 1) * Width + column] = sum;
      }
    }
  }
};

const CoarseTables& Tables() {
  static const CoarseTables tables;
  return tables;
}

// The log-integrand of count x is G(t) = x t - e^t - (t - mu)^2 / (2
// sigma^2) + const, concave; its slope G'(t) = x - e^t - (t - mu) /
// sigma^2 is decreasing and concave. The mode: Newton's method from a
// point right of the root, whose iterates then decrease to it.
long double ModeOf(int32_t x, long double mu, long double inverse_variance) {
  long double t;
  if (x == 0) {
    // e^t* = (mu - t*) / sigma^2 <= e^mu.
    t = mu;
  } else {
    const long double ln_x = Ln(static_cast<long double>(x));
    // Between ln x and mu; when mu > ln x, e^t* = x + (mu - t*) / sigma^2
    // is at most x + (mu - ln x) / sigma^2.
    t = mu <= ln_x ? ln_x : std::min(mu, Ln(x + (mu - ln_x) * inverse_variance));
  }
  for (int iteration = 0; iteration < 200; ++iteration) {
    const long double rate = Exp(t);
    const long double slope = x - rate - (t - mu) * inverse_variance;
    const long double step = slope / (rate + inverse_variance);
    t += step;
    if (!(std::fabs(step) > 1e-9L * (1 + std::fabs(t)))) break;
  }
  return t;
}

// How far from the mode t* the log-integrand falls by RangeDrop: with
// A = e^(t*) the drop at distance u is at least
//   right: A (e^u - 1 - u) + u^2 / (2 sigma^2),
//   left:  A (u - 1 + e^-u) + u^2 / (2 sigma^2),
// both convex and increasing; Newton's method from a point beyond.
long double ExtentOf(bool right, long double rate, long double inverse_variance) {
  const long double quadratic_end = std::sqrt(2 * RangeDrop / inverse_variance);
  long double u = quadratic_end;
  if (rate > 0) {
    u = std::min(u, right ? 2 * Ln(2 + RangeDrop / rate) : RangeDrop / rate + 1);
  }
  for (int iteration = 0; iteration < 100; ++iteration) {
    const long double e = Exp(right ? u : -u);
    const long double excess = (right ? rate * (e - 1 - u) : rate * (u - 1 + e)) +
                               u * u * inverse_variance / 2 - RangeDrop;
    const long double slope = (right ? rate * (e - 1) : rate * (1 - e)) + u * inverse_variance;
    if (!(slope > 0)) break;
    const long double step = excess / slope;
    u -= step;
    if (!(step > 1e-6L * u)) break;
  }
  return u;
}

}  // namespace

// Node values over the nodes of one evaluation.
class PoissonLognormalQuadrature::NodeValues {
 public:
  std::vector<long double> weight;   // e^(-z^2 / 2), z = (t - mu) / sigma
  std::vector<long double> rate;     // lambda = e^t, formed node by node
  std::vector<long double> kernels;  // formed node by node: rows K_0 .. K_top, S1
};

PoissonLognormalQuadrature::PoissonLognormalQuadrature()
    : nodes_memory_(std::make_unique<NodeValues>()) {}

PoissonLognormalQuadrature::~PoissonLognormalQuadrature() = default;

// One evaluation: the grid over [first, last] and its values.
struct PoissonLognormalQuadrature::Setup {
  long double mu = 0;
  long double sigma = 0;
  long double inverse_sigma = 0;
  long double inverse_variance = 0;
  long double step = 0;
  int32_t tau = 0;
  int32_t top = 0;  // the largest count summed
  int64_t first = 0;
  int64_t last = -1;
  size_t count = 0;
  bool tabled = false;
  NodeValues* values = nullptr;
  const CoarseTables* tables = nullptr;
  bool needed[MaxKernel + 1] = {};  // the kernels formed node by node
  // Rows: K_x at node first + at is rows[x][(first + at) spacing - origins[x]]
  // (the tables hold every 1/24; a grid of step 1/12 or 1/6 reads every
  // second or fourth); x = MaxKernel + 1 is S1's. A row is read only from
  // `valid[x]` on.
  int64_t spacing = 1;
  long double first_z = 0;
  long double z_step = 0;
  const long double* rows[MaxKernel + 2] = {};
  int64_t origins[MaxKernel + 2] = {};
  size_t valid[MaxKernel + 2] = {};

  static constexpr int32_t Positive = MaxKernel + 1;

  long double T(int64_t i) const { return static_cast<long double>(i) * step; }

  // z at node first + at: an arithmetic progression.
  long double Z(size_t at) const { return first_z + static_cast<long double>(at) * z_step; }

  // lambda at node first + at.
  long double Rate(size_t at) const {
    if (tabled) {
      return tables->rate[static_cast<size_t>((first + static_cast<int64_t>(at)) * spacing -
                                              CoarseTables::First)];
    }
    return values->rate[at];
  }

  // Fills the weights over [first, last] (and, untabled, the rates and the
  // kernels).
  void Form() {
    count = static_cast<size_t>(last - first + 1);
    first_z = (T(first) - mu) * inverse_sigma;
    z_step = step * inverse_sigma;
    NodeValues& v = *values;
    if (v.weight.size() < count) v.weight.resize(count);
    if (!tabled && v.rate.size() < count) v.rate.resize(count);
    const long double h = z_step;
    const long double ratio_of_ratios = Exp(-h * h);
    const long double rate_ratio = Exp(step);
    long double w = 0, r = 0, lambda = 0;
    for (int64_t i = first; i <= last; ++i) {
      const size_t at = static_cast<size_t>(i - first);
      if (at % Block == 0) {
        const long double z = Z(at);
        w = Exp(-z * z / 2);
        r = Exp(-(z * h + h * h / 2));
        if (!tabled) lambda = Exp(T(i));
      } else {
        w = Flushed(w * r);
        r *= ratio_of_ratios;
        if (!tabled) lambda *= rate_ratio;
      }
      v.weight[at] = w;
      if (!tabled) v.rate[at] = lambda;
    }
    if (tabled) {
      rows[0] = tables->zero.data();
      origins[0] = CoarseTables::First;
      const int64_t positive = CoarseTables::FirstPositive;
      const size_t from =
          static_cast<size_t>(std::max<int64_t>(0, (positive + spacing - 1) / spacing - first));
      for (int32_t x = 1; x <= top; ++x) {
        rows[x] = tables->kernel.data() + (x - 1) * CoarseTables::Width;
        origins[x] = positive;
        valid[x] = from;
      }
      rows[Positive] = tables->positive.data() + (tau - 1) * CoarseTables::Width;
      origins[Positive] = positive;
      valid[Positive] = from;
      return;
    }
    // Node by node, two at a time so that two chains of products run
    // side by side: K_x = K_(x-1) lambda (1/x), kept for the counts asked
    // for, and the sum of K_1 .. K_tau, S1's kernel.
    const size_t width = count;
    const size_t rows_kept = static_cast<size_t>(top) + 2;
    if (v.kernels.size() < width * rows_kept) v.kernels.resize(width * rows_kept);
    long double* k = v.kernels.data();
    long double* sum = k + static_cast<size_t>(top + 1) * width;
    size_t at = 0;
    for (; at + 1 < width; at += 2) {
      const long double rate_a = v.rate[at];
      const long double rate_b = v.rate[at + 1];
      long double term_a = Exp(-rate_a);
      long double term_b = Exp(-rate_b);
      k[at] = term_a;
      k[at + 1] = term_b;
      long double sum_a = 0;
      long double sum_b = 0;
      for (int32_t x = 1; x <= top; ++x) {
        term_a = Flushed(term_a * rate_a * Reciprocal(x));
        term_b = Flushed(term_b * rate_b * Reciprocal(x));
        if (x <= tau) {
          sum_a += term_a;
          sum_b += term_b;
        }
        if (needed[x]) {
          k[static_cast<size_t>(x) * width + at] = term_a;
          k[static_cast<size_t>(x) * width + at + 1] = term_b;
        }
      }
      sum[at] = sum_a;
      sum[at + 1] = sum_b;
    }
    for (; at < width; ++at) {
      const long double rate = v.rate[at];
      long double term = Exp(-rate);
      k[at] = term;
      long double total = 0;
      for (int32_t x = 1; x <= top; ++x) {
        term = Flushed(term * rate * Reciprocal(x));
        if (x <= tau) total += term;
        if (needed[x]) k[static_cast<size_t>(x) * width + at] = term;
      }
      sum[at] = total;
    }
    for (int32_t x = 0; x <= top; ++x) {
      rows[x] = k + static_cast<size_t>(x) * width;
      origins[x] = first;
      valid[x] = 0;
    }
    rows[Positive] = sum;
    origins[Positive] = first;
    valid[Positive] = 0;
  }

  long double Kernel(int32_t x, size_t at) const {
    return rows[x][(first + static_cast<int64_t>(at)) * spacing - origins[x]];
  }
  long double Value(int32_t x, size_t at) const { return Kernel(x, at) * values->weight[at]; }

  // The node next to the mode of count x's integrand, walking from `at`
  // along the slope x - lambda - z / sigma.
  size_t Mode(int32_t x, size_t at) const {
    auto slope = [&](size_t i) { return x - Rate(i) - Z(i) * inverse_sigma; };
    at = std::max(at, valid[x]);
    if (slope(at) > 0) {
      while (at + 1 < count && slope(at + 1) > 0) ++at;
      return at + 1 < count && Value(x, at + 1) > Value(x, at) ? at + 1 : at;
    }
    while (at > valid[x] && slope(at - 1) <= 0) --at;
    return at > valid[x] && Value(x, at - 1) > Value(x, at) ? at - 1 : at;
  }

  // The step of count x's own sum, in nodes: its integrand is wider than
  // the grid's finest one (its curvature kappa_x = e^(t*) + 1/sigma^2 at its
  // mode is at most the grid's bound), so a sub-grid of every 2nd, 4th or
  // 8th node meets the budget for it: the trapezoidal rule on any uniform
  // grid.
  size_t Skip(size_t mode) const {
    const long double kappa = Rate(mode) + inverse_variance;
    size_t skip = 8;
    while (skip > 1 && (Square(step * skip) * kappa > CurvatureBudget || step * skip > StepCap)) {
      skip /= 2;
    }
    return skip;
  }

  // The sum of K_x(t_i) w_i, times skip, over the nodes mode + j skip whose
  // terms are at least Negligible of the mode's (and one more at each
  // end), summed from the mode outwards.
  long double BandSum(int32_t x, size_t mode, size_t skip) const {
    // Row x at node first + at is row[at spacing].
    const long double* row = rows[x] + (first * spacing - origins[x]);
    const long double* weight = values->weight.data();
    const auto stride = static_cast<size_t>(spacing);
    auto term = [&](size_t at) { return row[at * stride] * weight[at]; };
    const long double peak = term(mode);
    long double sum = peak;
    const long double floor = peak * Negligible;
    if (floor > 0) {
      const size_t lowest = valid[x] + skip;
      for (size_t at = mode; at >= lowest;) {
        at -= skip;
        const long double value = term(at);
        sum += value;
        if (!(value >= floor)) break;
      }
      for (size_t at = mode; at + skip < count;) {
        at += skip;
        const long double value = term(at);
        sum += value;
        if (!(value >= floor)) break;
      }
    }
    return sum * static_cast<long double>(skip);
  }

  // The sum of row x's K(t_i) w_i over the nodes [low, high].
  long double Sum(int32_t x, size_t low, size_t high) const {
    if (high < low) return 0;
    const long double* row = rows[x] + ((first + static_cast<int64_t>(low)) * spacing - origins[x]);
    const size_t stride = static_cast<size_t>(spacing);
    const long double* weight = values->weight.data() + low;
    long double sum = 0;
    for (size_t i = 0; i <= high - low; ++i) sum += row[i * stride] * weight[i];
    return sum;
  }

  size_t Index(long double t) const {
    const int64_t i = static_cast<int64_t>(std::nearbyint(t / step));
    return static_cast<size_t>(std::clamp(i, first, last) - first);
  }
};

namespace {

// The derivatives D^k p(y), k = 0..shift, of a sequence p given at y..y +
// shift, where D p(y) = y p(y) - (y + 1) p(y + 1).
std::array<long double, MaxShift + 1> Differences(const long double* p, int32_t y, int shift) {
  std::array<long double, MaxShift + 1> level{};
  std::array<long double, MaxShift + 1> result{};
  for (int i = 0; i <= shift; ++i) level[static_cast<size_t>(i)] = p[y + i];
  result[0] = level[0];
  for (int k = 1; k <= shift; ++k) {
    for (int i = 0; i + k <= shift; ++i) {
      const auto at = static_cast<size_t>(i);
      level[at] = (y + i) * level[at] - (y + i + 1) * level[at + 1];
    }
    result[static_cast<size_t>(k)] = level[0];
  }
  return result;
}

// A term from the sum `value` (in the scale of the sums, e^log_scale) and
// its derivatives in mu, d[k] = d^k value / d mu^k: with the heat equation
// of the normal weight, d/d ln sigma = sigma^2 d^2 / d mu^2.
void TermOf(long double value, const std::array<long double, MaxShift + 1>& d,
            long double log_scale, long double sigma, Order order, LogTerm& term) {
  if (!(value > 0)) {
    term.log = -Infinity;
    term.gradient = {};
    term.second = {};
    return;
  }
  term.log = Ln(value) + log_scale;
  if (order == Order::Value) return;
  const long double variance = sigma * sigma;
  term.gradient[0] = d[1] / value;
  term.gradient[1] = variance * d[2] / value;
  if (order == Order::Gradient) return;
  term.second[0][0] = d[2] / value;
  term.second[0][1] = term.second[1][0] = variance * d[3] / value;
  term.second[1][1] = (2 * variance * d[2] + variance * variance * d[4]) / value;
}

}  // namespace

void PoissonLognormalQuadrature::Evaluate(long double mu, long double log_sigma, int32_t tau,
                                          std::span<const int32_t> counts, bool with_zero,
                                          Order order, PmfTerms& out) {
  // The derivatives in mu of p(x) = E[K_x(mu + sigma Z)] are those of the
  // kernel, and K_x' = x K_x - (x + 1) K_(x+1): d^k p(x) / d mu^k is
  // D^k p(x), formed from p(x) .. p(x + k); those in ln sigma follow from
  // the heat equation, d p / d(sigma^2) = (1/2) d^2 p / d mu^2. So the sums
  // of the counts asked for and of the next `shift` ones give every
  // derivative; S1's, sum of D^k p(x) over x = 1..tau, telescopes to
  // D^(k-1) p(1) - (tau + 1) D^(k-1) p(tau + 1).
  const int shift = order == Order::Value ? 0 : order == Order::Gradient ? 2 : 4;
  Setup setup;
  setup.values = nodes_memory_.get();
  setup.mu = mu;
  setup.sigma = Exp(log_sigma);
  setup.inverse_sigma = 1 / setup.sigma;
  setup.inverse_variance = setup.inverse_sigma * setup.inverse_sigma;
  setup.tau = tau;
  // The counts summed.
  int32_t largest = tau;
  for (const int32_t x : counts) {
    for (int k = 0; k <= shift; ++k) setup.needed[x + k] = true;
  }
  if (with_zero) {
    for (int k = 0; k <= shift; ++k) setup.needed[k] = true;
  }
  if (shift > 0) {
    for (int k = 1; k <= shift; ++k) setup.needed[k] = setup.needed[tau + k] = true;
    largest = tau + shift;
  }
  if (!counts.empty()) largest = std::max(largest, counts.back() + shift);
  setup.top = largest;
  // e^(t*) for any count up to `largest`: at most that count when mu <= its
  // log, else at most count + (mu - ln count) / sigma^2 (the mode lies
  // between ln x and mu).
  const long double ln_largest = Ln(static_cast<long double>(largest));
  const long double kappa =
      largest + (1 + std::max(0.0L, mu - ln_largest)) * setup.inverse_variance;
  // A tabled step (1/6, 1/12, 1/24) where one is fine enough, else the
  // step that just meets the budget.
  setup.spacing = 4;
  while (setup.spacing > 1 && Square(CoarseStep * setup.spacing) * kappa > CurvatureBudget) {
    setup.spacing /= 2;
  }
  setup.step = CoarseStep * setup.spacing;
  if (setup.step * setup.step * kappa > CurvatureBudget) {
    setup.step = std::sqrt(CurvatureBudget / kappa);
    setup.spacing = 0;
  }

  // The nodes: from where the integrand of count 1 (or 0) has fallen by
  // RangeDrop to the left of its mode, to where that of the largest count
  // (or 0) has to its right. The band of every count in between lies
  // within (the bands move right with the count), and so does the bulk of
  // S1, their sum.
  const long double inverse_variance = setup.inverse_variance;
  const long double mode_one = ModeOf(1, mu, inverse_variance);
  const long double mode_top = largest == 1 ? mode_one : ModeOf(largest, mu, inverse_variance);
  const long double left_one = mode_one - ExtentOf(false, Exp(mode_one), inverse_variance);
  long double left = left_one;
  long double right = mode_top + ExtentOf(true, Exp(mode_top), inverse_variance);
  long double mode_zero = 0;
  if (with_zero) {
    mode_zero = ModeOf(0, mu, inverse_variance);
    const long double rate = Exp(mode_zero);
    left = std::min(left, mode_zero - ExtentOf(false, rate, inverse_variance));
    right = std::max(right, mode_zero + ExtentOf(true, rate, inverse_variance));
  }
  setup.first = static_cast<int64_t>(std::floor(left / setup.step)) - 1;
  setup.last = static_cast<int64_t>(std::ceil(right / setup.step)) + 1;
  const int64_t first_positive = static_cast<int64_t>(std::floor(left_one / setup.step)) - 1;
  setup.tabled = setup.spacing > 0 && setup.first * setup.spacing >= CoarseTables::First &&
                 first_positive * setup.spacing >= CoarseTables::FirstPositive &&
                 setup.last * setup.spacing <= CoarseTables::Last;
  if (!setup.tabled) setup.spacing = 1;
  if (setup.tabled) setup.tables = &Tables();
  setup.Form();
  const size_t positive_first =
      static_cast<size_t>(std::max<int64_t>(first_positive - setup.first, 0));
  const long double log_scale = Ln(setup.step) - log_sigma - HalfLnTwoPi;

  // The sums, count by count in ascending order, each from its mode.
  std::array<long double, MaxKernel + 1> sums{};
  size_t mode = std::max(positive_first, setup.Index(mode_one));
  if (with_zero) {
    const size_t zero_mode = setup.Mode(0, setup.Index(mode_zero));
    sums[0] = setup.BandSum(0, zero_mode, setup.Skip(zero_mode));
  }
  for (int32_t x = 1; x <= largest; ++x) {
    if (!setup.needed[x]) continue;
    mode = setup.Mode(x, mode);
    sums[static_cast<size_t>(x)] = setup.BandSum(x, mode, setup.Skip(mode));
  }

  // S1 over the nodes of counts 1 to tau, and its derivatives.
  const long double positive = setup.Sum(
      Setup::Positive, std::max(positive_first, setup.valid[Setup::Positive]), setup.count - 1);
  std::array<long double, MaxShift + 1> derivatives{};
  if (shift > 0) {
    const auto at_one = Differences(sums.data(), 1, shift - 1);
    const auto at_end = Differences(sums.data(), tau + 1, shift - 1);
    for (int k = 1; k <= shift; ++k) {
      const auto j = static_cast<size_t>(k - 1);
      derivatives[static_cast<size_t>(k)] = at_one[j] - (tau + 1) * at_end[j];
    }
  }
  derivatives[0] = positive;
  TermOf(positive, derivatives, log_scale, setup.sigma, order, out.positive);
  if (with_zero) {
    TermOf(sums[0], Differences(sums.data(), 0, shift), log_scale, setup.sigma, order, out.zero);
  }
  out.points.resize(counts.size());
  for (size_t c = 0; c < counts.size(); ++c) {
    TermOf(sums[static_cast<size_t>(counts[c])], Differences(sums.data(), counts[c], shift),
           log_scale, setup.sigma, order, out.points[c]);
  }
  step_ = setup.step;
  nodes_ = static_cast<int64_t>(setup.count);
}

long double PoissonLognormalQuadrature::LnPmf(long double mu, long double log_sigma, int32_t x) {
  PmfTerms terms;
  const int32_t count[] = {x};
  Evaluate(mu, log_sigma, std::max(x, 1),
           x == 0 ? std::span<const int32_t>() : std::span<const int32_t>(count), x == 0,
           Order::Value, terms);
  return x == 0 ? terms.zero.log : terms.points[0].log;
}

}  // namespace frq
