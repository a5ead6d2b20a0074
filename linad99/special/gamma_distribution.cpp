// Gamma density and normal-to-gamma transforms, built on the log-gamma
// series, the normal distribution function and the gamma quantile.
#include "special/gamma_distribution.hpp"

#include <cmath>

#include "arith/scalar_arithmetic.hpp"
#include "engine/return_arrays.hpp"
#include "special/inverse_incomplete_gamma.hpp"
#include "special/log_gamma.hpp"
#include "special/normal_distribution.hpp"

// Densities are summed as logs, and the transforms turn a normal variate into a probability held
// off 0 and 1, which the gamma quantile then inverts.
double log_gamma_density(double x, double r, double mu) {
  return r * std::log(mu) + (r - 1.0) * std::log(x) - mu * x - gammln(r);
}

// Exponentiating last matters for large shapes: Gamma(172) alone overflows a double, its log does
// not.
double gamma_density(double x, double r, double mu) { return std::exp(log_gamma_density(x, r, mu)); }

dvariable gamma_deviate(const prevariable& x, const prevariable& a) {
  RETURN_ARRAYS_INCREMENT();
  dvariable y = cumd_norm(x);
  // Shrinks symmetrically about the median: 0 becomes 0.00005, 0.5 stays 0.5, 1 becomes 0.99995.
  y = 0.9999 * y + 0.00005;
  dvariable z = inv_cumd_gamma(y, a);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

dvariable norm_to_gamma(const prevariable& v, const prevariable& a, double bound) {
  return inv_cumd_gamma(bounded_cumd_norm(v, bound), a);
}

double norm_to_gamma(double v, double a, double bound) { return inv_cumd_gamma(bounded_cumd_norm(v, bound), a); }
