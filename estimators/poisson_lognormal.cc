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
// h^2 kappa at most this (see the header).
constexpr long double CurvatureBudget = 0.2L;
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

// 1/x for x = 1..MaxTau: the kernels' recurrence K_x = K_(x-1) lambda (1/x)
// multiplies by it (a division takes four times as long).
long double Reciprocal(int32_t x) {
  static const auto table = [] {
    std::array<long double, MaxTau + 1> values{};
    for (int32_t y = 1; y <= MaxTau; ++y) values[static_cast<size_t>(y)] = 1.0L / y;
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

  std::vector<long double> zero;  // K_0 = e^(-lambda_i), i in [First, Last]
  // K_x(t_i) = e^(-lambda) lambda^x / x! for x = 1..MaxTau, and their sums
  // from 1 to x, each a row over [FirstPositive, Last].
  std::vector<long double> kernel;
  std::vector<long double> positive;

  CoarseTables() {
    zero.resize(static_cast<size_t>(Last - First + 1));
    kernel.resize(static_cast<size_t>(MaxTau * Width));
    positive.resize(static_cast<size_t>(MaxTau * Width));
    for (int64_t i = First; i <= Last; ++i) {
      const long double lambda = Exp(static_cast<long double>(i) * CoarseStep);
      const long double k0 = Exp(-lambda);
      zero[static_cast<size_t>(i - First)] = k0;
      if (i < FirstPositive) continue;
      long double k = k0;
      long double sum = 0;
      for (int32_t x = 1; x <= MaxTau; ++x) {
        k = Flushed(k * lambda * Reciprocal(x));
        sum += k;
        const size_t at = static_cast<size_t>((x - 1) * Width + (i - FirstPositive));
        kernel[at] = k;
        positive[at] = sum;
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
  std::vector<long double> weight;   // e^(-z^2 / 2)
  std::vector<long double> z;        // (t - mu) / sigma
  std::vector<long double> rate;     // lambda = e^t
  std::vector<long double> kernels;  // formed node by node: rows K_0 .. K_tau, S1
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
  int64_t first = 0;
  int64_t last = -1;
  size_t count = 0;
  bool tabled = false;
  NodeValues* values = nullptr;
  bool needed[MaxTau + 2] = {};  // the kernels formed node by node
  // Rows: K_x at node first + at is rows[x][(first + at) spacing - origins[x]]
  // (the tables hold every 1/24; a grid of step 1/12 or 1/6 reads every
  // second or fourth); x = tau + 1 is S1's. A row is read only from
  // `valid[x]` on.
  int64_t spacing = 1;
  const long double* rows[MaxTau + 2] = {};
  int64_t origins[MaxTau + 2] = {};
  size_t valid[MaxTau + 2] = {};

  long double T(int64_t i) const { return static_cast<long double>(i) * step; }

  // Fills weights, z and rates over [first, last], and the kernels.
  void Form() {
    count = static_cast<size_t>(last - first + 1);
    NodeValues& v = *values;
    if (v.weight.size() < count) {
      v.weight.resize(count);
      v.z.resize(count);
      v.rate.resize(count);
    }
    const long double h = step * inverse_sigma;
    const long double ratio_of_ratios = Exp(-h * h);
    const long double rate_ratio = Exp(step);
    long double w = 0, r = 0, lambda = 0;
    for (int64_t i = first; i <= last; ++i) {
      const size_t at = static_cast<size_t>(i - first);
      const long double z = (T(i) - mu) * inverse_sigma;
      if (i == first || (i - first) % Block == 0) {
        w = Exp(-z * z / 2);
        r = Exp(-(z * h + h * h / 2));
        lambda = Exp(T(i));
      } else {
        w = Flushed(w * r);
        r *= ratio_of_ratios;
        lambda *= rate_ratio;
      }
      v.weight[at] = w;
      v.z[at] = z;
      v.rate[at] = lambda;
    }
    if (tabled) {
      const CoarseTables& tables = Tables();
      rows[0] = tables.zero.data();
      origins[0] = CoarseTables::First;
      const int64_t positive = CoarseTables::FirstPositive;
      const size_t from =
          static_cast<size_t>(std::max<int64_t>(0, (positive + spacing - 1) / spacing - first));
      for (int32_t x = 1; x <= tau + 1; ++x) {
        rows[x] = (x <= tau ? tables.kernel.data() : tables.positive.data()) +
                  (std::min(x, tau) - 1) * CoarseTables::Width;
        origins[x] = positive;
        valid[x] = from;
      }
      return;
    }
    // Node by node, two at a time so that two chains of products run
    // side by side: K_x = K_(x-1) lambda (1/x), kept only for the counts
    // asked for, and their sum, S1's kernel.
    const size_t width = count;
    if (v.kernels.size() < width * static_cast<size_t>(tau + 2)) {
      v.kernels.resize(width * static_cast<size_t>(tau + 2));
    }
    long double* k = v.kernels.data();
    long double* sum = k + static_cast<size_t>(tau + 1) * width;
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
      for (int32_t x = 1; x <= tau; ++x) {
        term_a = Flushed(term_a * rate_a * Reciprocal(x));
        term_b = Flushed(term_b * rate_b * Reciprocal(x));
        sum_a += term_a;
        sum_b += term_b;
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
      for (int32_t x = 1; x <= tau; ++x) {
        term = Flushed(term * rate * Reciprocal(x));
        total += term;
        if (needed[x]) k[static_cast<size_t>(x) * width + at] = term;
      }
      sum[at] = total;
    }
    for (int32_t x = 0; x <= tau + 1; ++x) {
      rows[x] = k + static_cast<size_t>(x) * width;
      origins[x] = first;
      valid[x] = 0;
    }
  }

  long double Kernel(int32_t x, size_t at) const {
    return rows[x][(first + static_cast<int64_t>(at)) * spacing - origins[x]];
  }
  long double Value(int32_t x, size_t at) const { return Kernel(x, at) * values->weight[at]; }

  // The node next to the mode of count x's integrand, walking from `at`
  // along the slope x - lambda - z / sigma.
  size_t Mode(int32_t x, size_t at) const {
    const NodeValues& v = *values;
    auto slope = [&](size_t i) { return x - v.rate[i] - v.z[i] * inverse_sigma; };
    at = std::max(at, valid[x]);
    if (slope(at) > 0) {
      while (at + 1 < count && slope(at + 1) > 0) ++at;
      return at + 1 < count && Value(x, at + 1) > Value(x, at) ? at + 1 : at;
    }
    while (at > valid[x] && slope(at - 1) <= 0) --at;
    return at > valid[x] && Value(x, at - 1) > Value(x, at) ? at - 1 : at;
  }

  // The nodes about `mode` whose terms are at least Negligible of its, with
  // one node more at each end: [low, high]. The bands of successive counts
  // move right, so each search starts from the last band's ends.
  void Band(int32_t x, size_t mode, size_t& low, size_t& high) const {
    const long double floor = Value(x, mode) * Negligible;
    if (!(floor > 0)) {
      low = high = mode;
      return;
    }
    low = std::clamp(low, valid[x], mode);
    while (low < mode && Value(x, low + 1) < floor) ++low;
    while (low > valid[x] && Value(x, low) >= floor) --low;
    high = std::clamp(high, mode, count - 1);
    while (high > mode && Value(x, high - 1) < floor) --high;
    while (high + 1 < count && Value(x, high) >= floor) ++high;
  }

  // The sums of K_x(t_i) w_i z_i^j, j = 0..top, over [low, high].
  void Moments(int32_t x, size_t low, size_t high, int top, long double m[5]) const {
    m[0] = m[1] = m[2] = m[3] = m[4] = 0;
    if (high < low) return;
    const size_t n = high - low + 1;
    const long double* row = rows[x] + ((first + static_cast<int64_t>(low)) * spacing - origins[x]);
    const size_t stride = static_cast<size_t>(spacing);
    const long double* weight = values->weight.data() + low;
    const long double* zs = values->z.data() + low;
    if (top == 0) {
      for (size_t i = 0; i < n; ++i) m[0] += row[i * stride] * weight[i];
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      const long double z = zs[i];
      long double term = row[i * stride] * weight[i];
      m[0] += term;
      term *= z;
      m[1] += term;
      term *= z;
      m[2] += term;
      if (top == 2) continue;
      term *= z;
      m[3] += term;
      term *= z;
      m[4] += term;
    }
  }

  size_t Index(long double t) const {
    const int64_t i = static_cast<int64_t>(std::nearbyint(t / step));
    return static_cast<size_t>(std::clamp(i, first, last) - first);
  }
};

namespace {

// A term from its moments and the log of the weights' constant factor.
void TermOf(const long double m[5], long double log_scale, long double sigma, Order order,
            LogTerm& term) {
  if (!(m[0] > 0)) {
    term.log = -Infinity;
    term.gradient = {};
    term.second = {};
    return;
  }
  term.log = Ln(m[0]) + log_scale;
  if (order == Order::Value) return;
  const long double m1 = m[1] / m[0];
  const long double m2 = m[2] / m[0];
  term.gradient[0] = m1 / sigma;
  term.gradient[1] = m2 - 1;
  if (order == Order::Gradient) return;
  const long double m3 = m[3] / m[0];
  const long double m4 = m[4] / m[0];
  term.second[0][0] = (m2 - 1) / (sigma * sigma);
  term.second[0][1] = term.second[1][0] = (m3 - 3 * m1) / sigma;
  term.second[1][1] = m4 - 4 * m2 + 1;
}

}  // namespace

void PoissonLognormalQuadrature::Evaluate(long double mu, long double log_sigma, int32_t tau,
                                          std::span<const int32_t> counts, bool with_zero,
                                          Order order, PmfTerms& out) {
  Setup setup;
  setup.values = nodes_memory_.get();
  setup.mu = mu;
  setup.sigma = Exp(log_sigma);
  setup.inverse_sigma = 1 / setup.sigma;
  setup.inverse_variance = setup.inverse_sigma * setup.inverse_sigma;
  setup.tau = tau;
  // e^(t*) for any count up to tau: at most tau when mu <= ln tau, else at
  // most tau + (mu - ln tau) / sigma^2 (the mode lies between ln x and mu).
  const long double ln_tau = Ln(static_cast<long double>(tau));
  const long double kappa = tau + (1 + std::max(0.0L, mu - ln_tau)) * setup.inverse_variance;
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
  const int top = order == Order::Value ? 0 : order == Order::Gradient ? 2 : 4;

  // The nodes: from where the integrand of count 1 (or 0) has fallen by
  // RangeDrop to the left of its mode, to where that of tau (or 0) has to
  // its right. The band of every count in between lies within (the bands
  // move right with the count), and so does the bulk of S1, their sum.
  const long double inverse_variance = setup.inverse_variance;
  const long double mode_one = ModeOf(1, mu, inverse_variance);
  const long double mode_top = tau == 1 ? mode_one : ModeOf(tau, mu, inverse_variance);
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
  for (const int32_t x : counts) setup.needed[x] = true;
  setup.Form();
  const size_t positive_first =
      static_cast<size_t>(std::max<int64_t>(first_positive - setup.first, 0));

  const long double log_scale = Ln(setup.step) - log_sigma - HalfLnTwoPi;
  long double m[5];
  // S1 over the nodes of counts 1 to tau.
  setup.Moments(tau + 1, std::max(positive_first, setup.valid[tau + 1]), setup.count - 1, top, m);
  TermOf(m, log_scale, setup.sigma, order, out.positive);
  if (with_zero) {
    const size_t mode = setup.Mode(0, setup.Index(mode_zero));
    size_t low = mode, high = mode;
    setup.Band(0, mode, low, high);
    setup.Moments(0, low, high, top, m);
    TermOf(m, log_scale, setup.sigma, order, out.zero);
  }
  out.points.resize(counts.size());
  size_t mode = std::max(positive_first, setup.Index(mode_one));
  size_t low = mode, high = mode;
  for (size_t c = 0; c < counts.size(); ++c) {
    mode = setup.Mode(counts[c], mode);
    setup.Band(counts[c], mode, low, high);
    setup.Moments(counts[c], low, high, top, m);
    TermOf(m, log_scale, setup.sigma, order, out.points[c]);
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
