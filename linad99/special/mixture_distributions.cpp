// Normal-Cauchy mixture distribution functions and the inverse normal from
// log p. The inverse uses the rational approximation of Abramowitz and Stegun
// 26.2.23 in t = sqrt(-2 log q), q the smaller tail; for the upper half, log q
// = log(1 - p) is formed from log p without losing p's closeness to 1.
#include "special/mixture_distributions.hpp"

#include <cmath>
#include <iostream>

#include "special/cauchy_distribution.hpp"
#include "special/normal_distribution.hpp"

double cumd_mixture(const double& x) { return 0.95 * cumd_norm(x) + 0.05 * cumd_cauchy(x); }

double cumd_mixture_02(const double& x) { return 0.98 * cumd_norm(x) + 0.02 * cumd_cauchy(x); }


double inv_cumd_norm_ln(const double& x) {
  if (x >= 0) {
    std::cerr << "Illegal argument to inv_cumd_norm = " << x << std::endl;
    return 0;
  }
  if (x < std::log(0.5)) {
    const double t = std::sqrt(-2.0 * x);
    return normal_quantile_correction(t) - t;
  }
  // log(1 - e^x): near x = 0, 1 - e^x = -x (1 + x/2 + x^2/6 + ...), so the
  // series keeps the digits that 1 - exp(x) would cancel away.
  const double log_upper = x >= -1e-10 ? std::log(-x) + std::log(1.0 + x * (0.5 + 0.1666666666667 * x))
                                       : std::log(1.0 - std::exp(x));
  const double t = std::sqrt(-2.0 * log_upper);
  return t - normal_quantile_correction(t);
}
