// The double exponential distribution: each half is an exponential tail, and
// the inverse mirrors the distribution function branch by branch, so that
// each undoes the other on both sides of the centre.
#include "special/double_exponential_distribution.hpp"

#include <cmath>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"

double cumd_exponential(double x) {
  if (x <= 0.0) return 0.5 * std::exp(x);
  return 1.0 - 0.5 * std::exp(-x);
}

double inv_cumd_exponential(double p) {
  if (p <= 0.5) return std::log(2.0 * p);
  return -std::log(2.0 * (1.0 - p));
}

// z = e^x/2 for x <= 0, 1 - e^-x/2 above
// dz/dx = e^-|x|/2
dvariable cumd_exponential(const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  dvariable z;
  if (value(x) <= 0.0) {
    z = 0.5 * exp(x);
  } else {
    z = 1.0 - 0.5 * exp(-x);
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// z = log(2q), q = p for p <= 1/2; z = -log(2q), q = 1 - p above
// dz/dp = 1/p below, 1/(1 - p) above
dvariable inv_cumd_exponential(const prevariable& p) {
  RETURN_ARRAYS_INCREMENT();
  dvariable z;
  if (value(p) <= 0.5) {
    z = log(2.0 * p);
  } else {
    dvariable q = 1.0 - p;
    z = -log(2.0 * q);
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}
