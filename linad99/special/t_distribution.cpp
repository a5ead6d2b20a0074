// The t quantile from the two-sided tail probability y = 2 min(p, 1 - p):
// x = the inverse incomplete beta of y with shapes n/2 and 1/2, and
// |t| = sqrt(n (1/x - 1)), negative below the median.
#include "special/t_distribution.hpp"

#include <cmath>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"
#include "special/incomplete_beta.hpp"

double inv_cumd_t(double n, double p, double eps) {
  const bool lower = p < 0.5;
  const double y = lower ? 2.0 * p : 2.0 * (1.0 - p);
  const double x = inv_cumd_beta_stable(0.5 * n, 0.5, y, eps);
  return (lower ? -1.0 : 1.0) * std::sqrt(n * (1.0 / x - 1.0));
}

// t = s sqrt(n (1/x - 1)), x = inv_cumd_beta_stable(n/2, 1/2, y, eps),
// y = 2p (s = -1) or 2(1 - p) (s = 1); the inverse records its own partials
dvariable inv_cumd_t(const prevariable& n, const prevariable& p, double eps) {
  RETURN_ARRAYS_INCREMENT();
  const bool lower = value(p) < 0.5;
  dvariable y;
  if (lower) {
    y = 2.0 * p;
  } else {
    y = 2.0 * (1.0 - p);
  }
  dvariable half(0.5);
  dvariable shape = 0.5 * n;
  dvariable x = inv_cumd_beta_stable(shape, half, y, eps);
  dvariable t = (lower ? -1.0 : 1.0) * sqrt(n * (1.0 / x - 1.0));
  RETURN_ARRAYS_DECREMENT();
  return t;
}
