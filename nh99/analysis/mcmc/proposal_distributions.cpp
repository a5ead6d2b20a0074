// The far normal tail and the normal-Cauchy mixtures of the proposal draws.
// The tail is the asymptotic series of Mills' ratio,
//   1 - Phi(x) = phi(x)/x (1 - 1/(q+2) + 1/((q+2)(q+4)) - 5/(...(q+6))
//                + 9/(...(q+8)) - 129/(...(q+10))),  q = x^2,
// good to a few parts in 1e5 from x = 2 on. The mixture inverses correct the
// Cauchy quantile by a ratio of polynomials in e = (-log 2p)^k, fitted over
// two ranges of p, and use a pure Cauchy quantile in the far tail, where the
// Cauchy component dominates.
#include "analysis/mcmc/proposal_distributions.hpp"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "special/cauchy_distribution.hpp"

namespace {

// The constants of one mixture's inverse: the Cauchy-only tail, and the
// exponent and polynomial coefficients of the two ranges (highest power first).
struct mixture_inverse_table {
  double cauchy_tail_end;  // at or below: the Cauchy quantile of tail_factor p
  double tail_factor;
  double central_exponent;
  double central_d[4];
  double central_c[4];
  double outer_exponent;
  double outer_d[4];
  double outer_c[4];
};

constexpr double range_split = 0.030328178;

constexpr mixture_inverse_table mixture_95 = {
    0.002235963385,
    20.0,
    0.2000006361,
    {0.1013877547, -0.3969207118, 0.705759703, -1.20100758},
    {0.8704844718, -0.4745760236, -1.313226944, 0.4064582431},
    1.391943399,
    {0.0001938683488, -0.005347047973, 0.06458378977, -0.3960836641},
    {0.001537604957, -0.01768441436, 0.01855936157, 0.1252881802},
};

constexpr mixture_inverse_table mixture_98 = {
    0.002235963385,
    50.0,
    0.20000048,
    {0.49304616, -1.7449831, 2.4746767, -2.1053015},
    {-0.09850461, 1.0477872, -1.391687, -0.27804868},
    1.2392131,
    {0.0001646762, -0.0053910956, 0.07016042, -0.42498166},
    {0.0013084549, -0.014820049, 0.00029307283, 0.18071484},
};

double inverse_of_mixture(double p, const mixture_inverse_table& t) {
  if (p > 0.5) return -inverse_of_mixture(1.0 - p, t);
  if (p <= t.cauchy_tail_end) return inv_cumd_cauchy(t.tail_factor * p);
  const bool central = p > range_split;
  double e = -std::log(2.0 * p);
  if (e > 0) e = std::pow(e, central ? t.central_exponent : t.outer_exponent);
  const double* dk = central ? t.central_d : t.outer_d;
  const double* ck = central ? t.central_c : t.outer_c;
  const double d = (((dk[0] * e + dk[1]) * e + dk[2]) * e + dk[3]) * e + 1.0;
  const double c = ((ck[0] * e + ck[1]) * e + ck[2]) * e + ck[3];
  return d / (c * e + 1.0) * inv_cumd_cauchy(p);
}

}  // namespace

double ln_normal_tail_right(const double& x) {
  if (x < 2.0) {
    std::cerr << "arugument of ln_normal_tail_right must be > 2.0 you have " << x << std::endl;
    std::exit(1);
  }
  const double q = x * x;
  const double a2 = q + 2.0;
  const double a4 = a2 * (q + 4.0);
  const double a6 = a4 * (q + 6.0);
  const double a8 = a6 * (q + 8.0);
  const double a10 = a8 * (q + 10.0);
  const double series = 1.0 - 1.0 / a2 + 1.0 / a4 - 5.0 / a6 + 9.0 / a8 - 129.0 / a10;
  return -q / 2.0 + std::log(0.3989422804) - std::log(x) + std::log(series);
}

double ln_normal_tail_left(const double& x) {
  if (x > -2.0) {
    std::cerr << "arugument of ln_normal_tail_left must be < -2.0 you have " << x << std::endl;
    std::exit(1);
  }
  return ln_normal_tail_right(-x);
}

double ln_normal_tail(const double& x) { return x < 0 ? ln_normal_tail_left(x) : ln_normal_tail_right(x); }

double inv_cumd_mixture(const double& p) { return inverse_of_mixture(p, mixture_95); }

double inv_cumd_mixture_02(const double& p) { return inverse_of_mixture(p, mixture_98); }

double log_likelihood_mixture(const double& x) {
  const double x2 = x * x;
  return std::log(0.01254 / (1.0 + x2 / 2.0) + 0.379 * std::exp(-x2 / 2.0));
}

double log_likelihood_mixture_02(const double& x) {
  const double x2 = x * x;
  return std::log(0.004502 / (1.0 + x2 / 2.0) + 0.391 * std::exp(-x2 / 2.0));
}
