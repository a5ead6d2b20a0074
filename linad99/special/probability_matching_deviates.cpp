// The beta and t variates matched to a normal variate, through the normal
// distribution function and the inverse incomplete beta function.
#include "special/probability_matching_deviates.hpp"

#include "arith/scalar_arithmetic.hpp"
#include "engine/return_arrays.hpp"
#include "special/incomplete_beta.hpp"
#include "special/normal_distribution.hpp"
#include "special/t_distribution.hpp"

double beta_deviate(double a, double b, double x, double eps) {
  return inv_cumd_beta_stable(a, b, 0.9999999 * cumd_norm(x) + 5e-08, eps);
}

dvariable beta_deviate(const prevariable& a, const prevariable& b, const prevariable& x, double eps) {
  RETURN_ARRAYS_INCREMENT();
  dvariable y = cumd_norm(x);
  y = 0.9999999 * y + 5e-08;
  dvariable z = inv_cumd_beta_stable(a, b, y, eps);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

dvariable t_deviate(const prevariable& x, const prevariable& n) {
  RETURN_ARRAYS_INCREMENT();
  dvariable y = cumd_norm(x);
  y = 0.9999 * y + 5e-05;
  dvariable z = inv_cumd_t(n, y, 1e-07);
  RETURN_ARRAYS_DECREMENT();
  return z;
}
