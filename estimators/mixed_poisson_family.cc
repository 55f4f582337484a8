#include "estimators/mixed_poisson_family.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "estimators/ext_math.h"
#include "estimators/poisson_lognormal.h"

namespace frq {

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// ln x! for x = 0..MaxTau, summed term by term.
struct LnFactorials {
  long double value[MaxTau + 1] = {};
  LnFactorials() {
    for (int32_t x = 2; x <= MaxTau; ++x) value[x] = value[x - 1] + Ln(static_cast<long double>(x));
  }
};

// The term of a sum of positive parts, each given with its share of the
// sum: its gradient and second derivatives are the shares' weighted means.
class SumOfTerms {
 public:
  explicit SumOfTerms(int dimension) : dimension_(dimension) {}
  // Adds a part of size `size` (in any common scale) with its gradient g
  // and second derivatives e (of the part, divided by the part).
  void Add(long double size, const Vector& g, const Matrix& e, Order order) {
    total_ += size;
    if (order == Order::Value) return;
    for (int i = 0; i < dimension_; ++i) {
      gradient_[i] += size * g[i];
      if (order == Order::Gradient) continue;
      for (int j = 0; j < dimension_; ++j) second_[i][j] += size * e[i][j];
    }
  }
  // The term, the sum being e^log_scale times the total of the sizes.
  void Finish(long double log_scale, Order order, LogTerm& term) const {
    term.log = total_ > 0 ? Ln(total_) + log_scale : -Infinity;
    if (order == Order::Value || !(total_ > 0)) return;
    for (int i = 0; i < dimension_; ++i) {
      term.gradient[i] = gradient_[i] / total_;
      if (order == Order::Gradient) continue;
      for (int j = 0; j < dimension_; ++j) term.second[i][j] = second_[i][j] / total_;
    }
  }

 private:
  int dimension_;
  long double total_ = 0;
  Vector gradient_{};
  Matrix second_{};
};

// e = H + g g' from the Hessian H of ln p and its gradient g.
void SecondFromHessian(int dimension, LogTerm& term) {
  for (int i = 0; i < dimension; ++i) {
    for (int j = 0; j < dimension; ++j) term.second[i][j] += term.gradient[i] * term.gradient[j];
  }
}

// pois: ln p(x) = -lambda + x a - ln x!; d = x - lambda; H = -lambda.
void EvaluatePoisson(const Vector& theta, int32_t tau, std::span<const int32_t> counts, Order order,
                     PmfTerms& out) {
  const long double a = theta[0];
  const long double lambda = Exp(a);
  auto fill = [&](int32_t x, LogTerm& term) {
    term.log = -lambda + x * a - LnFactorial(x);
    if (order == Order::Value) return;
    term.gradient[0] = x - lambda;
    term.second[0][0] = (x - lambda) * (x - lambda) - lambda;
  };
  out.points.resize(counts.size());
  for (size_t c = 0; c < counts.size(); ++c) fill(counts[c], out.points[c]);
  fill(0, out.zero);
  // S1 = e^-lambda sum of lambda^x / x! over 1..tau.
  SumOfTerms sum(1);
  long double size = 1;
  LogTerm part;
  for (int32_t x = 1; x <= tau; ++x) {
    size = size * lambda / x;
    if (order != Order::Value) {
      part.gradient[0] = x - lambda;
      part.second[0][0] = (x - lambda) * (x - lambda) - lambda;
    }
    sum.Add(size, part.gradient, part.second, order);
  }
  sum.Finish(-lambda, order, out.positive);
}

// nb with mean mu = e^a and size r = e^b:
//   p(x) = Gamma(x + r) / (Gamma(r) x!) (1 - A)^r A^x,  A = mu / (r + mu),
// formed as p(0) = (1 - A)^r times the ratios (r + j - 1) A / j. Its
// derivatives, with D(x) = psi(x + r) - psi(r) and D'(x) = psi'(x + r) -
// psi'(r) summed term by term:
//   d_a = x - (x + r) A
//   d_b = r [D(x) + ln(1 - A) + A] - x (1 - A)
//   H_aa = -(x + r) A (1 - A)
//   H_ab = -r A + (x + r) A (1 - A)
//   H_bb = d_b + x (1 - A) + r [r D'(x) + A^2] - x A (1 - A).
// `fixed_size`: b is not a parameter (only a's derivatives are used).
void EvaluateNegativeBinomial(long double a, long double b, int32_t tau,
                              std::span<const int32_t> counts, Order order, PmfTerms& out) {
  const long double r = Exp(b);
  const long double odds = Exp(b - a);                // r / mu
  const long double share = 1 / (1 + odds);           // A
  const long double rest = odds / (1 + odds);         // 1 - A
  const long double ln_rest = -std::log1p(1 / odds);  // ln(1 - A) = b - ln(r + mu)
  const long double ln_zero = r * ln_rest;
  auto derivatives = [&](int32_t x, long double digamma, long double trigamma, LogTerm& term) {
    const long double da = x - (x + r) * share;
    const long double db = r * (digamma + ln_rest + share) - x * rest;
    term.gradient[0] = da;
    term.gradient[1] = db;
    if (order != Order::Hessian) return;
    const long double spread = share * rest;
    term.second[0][0] = -(x + r) * spread;
    term.second[0][1] = term.second[1][0] = -r * share + (x + r) * spread;
    term.second[1][1] = db + x * rest + r * (r * trigamma + share * share) - x * spread;
    SecondFromHessian(2, term);
  };
  out.points.resize(counts.size());
  out.zero.log = ln_zero;
  if (order != Order::Value) derivatives(0, 0, 0, out.zero);
  SumOfTerms sum(2);
  long double ratio = 1;  // p(x) / p(0)
  long double digamma = 0;
  long double trigamma = 0;
  size_t next = 0;
  LogTerm part;
  for (int32_t x = 1; x <= tau; ++x) {
    const long double previous = r + (x - 1);
    ratio = ratio * previous * share / x;
    // A count asked for is formed in its place in `out`.
    const bool asked = next < counts.size() && counts[next] == x;
    LogTerm& term = asked ? out.points[next] : part;
    if (order != Order::Value) {
      digamma += 1 / previous;
      trigamma -= 1 / (previous * previous);
      derivatives(x, digamma, trigamma, term);
    }
    sum.Add(ratio, term.gradient, term.second, order);
    // The logarithm only where it is asked for: S1 needs the ratios alone.
    if (asked) {
      term.log = ln_zero + Ln(ratio);
      ++next;
    }
  }
  sum.Finish(ln_zero, order, out.positive);
}

// A mixture of m geometric laws: component j has mean mu_j = e^(a_j),
// q_j = mu_j / (1 + mu_j), weight w_j = softmax(0, beta_2, ..)_j, and
//   c_j(x) = w_j (1 - q_j) q_j^x,  p(x) = sum of c_j(x).
// With rho_j = c_j / p and the derivatives of ln c_j,
//   d/da_j = x - (x + 1) q_j,  d/dbeta_l = [j = l] - w_l,
//   d2/da_j^2 = -(x + 1) q_j (1 - q_j),  d2/dbeta_l dbeta_k = -([l = k] w_l - w_l w_k),
// the gradient of ln p is sum rho_j D ln c_j and (d^2 p)/p is
// sum rho_j (D2 ln c_j + D ln c_j D ln c_j').
void EvaluateGeometricMixture(int m, const Vector& theta, int32_t tau,
                              std::span<const int32_t> counts, Order order, PmfTerms& out) {
  long double weight[3];
  const long double total = GeometricMixtureWeights(m, theta, weight);
  long double q[3], one_minus_q[3], base[3];
  for (int j = 0; j < m; ++j) {
    weight[j] /= total;
    const long double mean = Exp(theta[j]);
    q[j] = mean / (1 + mean);
    one_minus_q[j] = 1 / (1 + mean);
    base[j] = weight[j] * one_minus_q[j];  // c_j(0)
  }
  // With the shares rho_j = c_j / p and u_j = x - (x + 1) q_j, by the
  // structure of D ln c_j (u_j on a_j, [j = l] - w_l on beta_l):
  //   gradient: a_j: rho_j u_j;  beta_l: rho_l - w_l;
  //   (d^2 p)/p: (a_j, a_j): rho_j (u_j^2 - (x + 1) q_j (1 - q_j)),
  //              (a_j, beta_l): rho_j u_j ([j = l] - w_l),
  //              (beta_l, beta_k): [l = k] (rho_l - w_l) - rho_l w_k - w_l rho_k + 2 w_l w_k.
  // At the count x of c: u[j] = u_j and, for the Hessian, v[j] = u_j^2 -
  // (x + 1) q_j (1 - q_j), the very values the sums over x add.
  auto term_at = [&](const long double c[3], const long double u[3], const long double v[3],
                     LogTerm& term) {
    long double p = 0;
    for (int j = 0; j < m; ++j) p += c[j];
    term.log = Ln(p);
    if (order == Order::Value) return;
    long double rho[3];
    for (int j = 0; j < m; ++j) {
      rho[j] = c[j] / p;
      term.gradient[j] = rho[j] * u[j];
    }
    for (int l = 1; l < m; ++l) term.gradient[m + l - 1] = rho[l] - weight[l];
    if (order != Order::Hessian) return;
    // Every entry within the dimension is written below but those between
    // two means, which are 0: the others are never read.
    for (int j = 0; j < m; ++j) {
      for (int k = 0; k < m; ++k) {
        if (k != j) term.second[j][k] = 0;
      }
    }
    for (int j = 0; j < m; ++j) {
      term.second[j][j] = rho[j] * v[j];
      for (int l = 1; l < m; ++l) {
        term.second[j][m + l - 1] = term.second[m + l - 1][j] =
            rho[j] * u[j] * ((j == l ? 1 : 0) - weight[l]);
      }
    }
    for (int l = 1; l < m; ++l) {
      for (int k = 1; k < m; ++k) {
        term.second[m + l - 1][m + k - 1] = (l == k ? rho[l] - weight[l] : 0) - rho[l] * weight[k] -
                                            weight[l] * rho[k] + 2 * weight[l] * weight[k];
      }
    }
  };
  long double c[3], u[3], v[3];
  for (int j = 0; j < m; ++j) {
    c[j] = base[j];
    u[j] = 0 - (0 + 1) * q[j];
    v[j] = u[j] * u[j] - (0 + 1) * q[j] * one_minus_q[j];
  }
  term_at(c, u, v, out.zero);
  out.points.resize(counts.size());
  // S1 by components: with C_j = sum over x of c_j(x), U_j = sum c_j(x)
  // u_jx and V_j = sum c_j(x) (u_jx^2 - (x + 1) q_j (1 - q_j)),
  //   dS1/da_j = U_j,  d2S1/da_j^2 = V_j,  dS1/dbeta_l = sum_j C_j ([j = l] - w_l),
  //   d2S1/da_j dbeta_l = U_j ([j = l] - w_l),
  //   d2S1/dbeta_l dbeta_k = sum_j C_j (([j = l] - w_l)([j = k] - w_k) - [l = k] w_l + w_l w_k).
  long double sum_c[3] = {0, 0, 0};
  long double sum_u[3] = {0, 0, 0};
  long double sum_v[3] = {0, 0, 0};
  size_t next = 0;
  for (int32_t x = 1; x <= tau; ++x) {
    for (int j = 0; j < m; ++j) {
      c[j] *= q[j];
      sum_c[j] += c[j];
      if (order == Order::Value) continue;
      u[j] = x - (x + 1) * q[j];
      sum_u[j] += c[j] * u[j];
      if (order != Order::Hessian) continue;
      v[j] = u[j] * u[j] - (x + 1) * q[j] * one_minus_q[j];
      sum_v[j] += c[j] * v[j];
    }
    if (next < counts.size() && counts[next] == x) term_at(c, u, v, out.points[next++]);
  }
  long double total_c = 0;
  for (int j = 0; j < m; ++j) total_c += sum_c[j];
  LogTerm& positive = out.positive;
  positive.log = Ln(total_c);
  if (order == Order::Value) return;
  positive.gradient = {};
  positive.second = {};
  auto dw = [&](int j, int l) { return (j == l ? 1 : 0) - weight[l]; };
  for (int j = 0; j < m; ++j) positive.gradient[j] = sum_u[j] / total_c;
  for (int l = 1; l < m; ++l) {
    long double g = 0;
    for (int j = 0; j < m; ++j) g += sum_c[j] * dw(j, l);
    positive.gradient[m + l - 1] = g / total_c;
  }
  if (order != Order::Hessian) return;
  for (int j = 0; j < m; ++j) {
    positive.second[j][j] = sum_v[j] / total_c;
    for (int l = 1; l < m; ++l) {
      positive.second[j][m + l - 1] = positive.second[m + l - 1][j] = sum_u[j] * dw(j, l) / total_c;
    }
  }
  for (int l = 1; l < m; ++l) {
    for (int k = 1; k < m; ++k) {
      long double h = 0;
      for (int j = 0; j < m; ++j) {
        h += sum_c[j] * (dw(j, l) * dw(j, k) - (l == k ? weight[l] : 0) + weight[l] * weight[k]);
      }
      positive.second[m + l - 1][m + k - 1] = h / total_c;
    }
  }
}

}  // namespace

long double GeometricMixtureWeights(int m, const Vector& theta, long double weight[3]) {
  long double beta[3] = {0, 0, 0};
  for (int j = 1; j < m; ++j) beta[j] = theta[m + j - 1];
  const long double top = *std::max_element(beta, beta + m);
  long double total = 0;
  for (int j = 0; j < m; ++j) total += weight[j] = Exp(beta[j] - top);
  return total;
}

std::string_view FamilyName(Family family) {
  switch (family) {
    case Family::Poisson:
      return "pois";
    case Family::NegativeBinomial:
      return "nb";
    case Family::Geometric2:
      return "geo2";
    case Family::Geometric3:
      return "geo3";
    case Family::PoissonLognormal:
      return "pln";
    case Family::FixedSizeNegativeBinomial:
      return "nb_fixed";
  }
  return "";
}

int ParameterCount(Family family) {
  switch (family) {
    case Family::Poisson:
      return 1;
    case Family::NegativeBinomial:
      return 2;
    case Family::Geometric2:
      return 3;
    case Family::Geometric3:
      return 5;
    case Family::PoissonLognormal:
      return 2;
    case Family::FixedSizeNegativeBinomial:
      return 1;
  }
  return 0;
}

Box SearchBox(Family family) {
  Box box;
  switch (family) {
    case Family::Poisson:
    case Family::FixedSizeNegativeBinomial:
      box.low[0] = -30;
      box.high[0] = 30;
      break;
    case Family::NegativeBinomial:
      box.low = {-30, -30};
      box.high = {30, 20};
      break;
    case Family::Geometric2:
      box.low = {-30, -30, -40};
      box.high = {30, 30, 40};
      break;
    case Family::Geometric3:
      box.low = {-30, -30, -30, -40, -40};
      box.high = {30, 30, 30, 40, 40};
      break;
    case Family::PoissonLognormal:
      box.low = {-60, -8};
      box.high = {30, 2.5L};
      break;
  }
  return box;
}

long double LnFactorial(int32_t x) {
  static const LnFactorials table;
  return table.value[x];
}

FamilyEvaluator::FamilyEvaluator() : lognormal_(std::make_unique<PoissonLognormalQuadrature>()) {}

FamilyEvaluator::~FamilyEvaluator() = default;

void FamilyEvaluator::Evaluate(Family family, const Vector& theta, int32_t tau,
                               std::span<const int32_t> counts, bool with_zero, Order order,
                               PmfTerms& out) {
  ++evaluations_[static_cast<int>(family)];
  if (order == Order::Hessian) ++hessians_[static_cast<int>(family)];
  switch (family) {
    case Family::Poisson:
      EvaluatePoisson(theta, tau, counts, order, out);
      return;
    case Family::NegativeBinomial:
      EvaluateNegativeBinomial(theta[0], theta[1], tau, counts, order, out);
      return;
    case Family::FixedSizeNegativeBinomial:
      EvaluateNegativeBinomial(theta[0], Ln(ReferenceSize), tau, counts, order, out);
      return;
    case Family::Geometric2:
      EvaluateGeometricMixture(2, theta, tau, counts, order, out);
      return;
    case Family::Geometric3:
      EvaluateGeometricMixture(3, theta, tau, counts, order, out);
      return;
    case Family::PoissonLognormal:
      lognormal_->Evaluate(theta[0], theta[1], tau, counts, with_zero, order, out);
      return;
  }
}

}  // namespace frq
