// The logistic distribution function takes the branch whose exponential
// cannot overflow: e^-x for x >= 0, e^x below.
#include "special/logistic_distribution.hpp"

#include <cmath>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"

double cumd_logistic(const double& x) {
  if (x >= 0.0) return 1.0 / (std::exp(-x) + 1.0);
  const double e = std::exp(x);
  return e / (e + 1.0);
}

double inv_cumd_logistic(const double& p) { return std::log(p / (1.0 - p)); }

// z = 1/(e^-x + 1) for x >= 0, e^x/(e^x + 1) below
// dz/dx = z (1 - z)
dvariable cumd_logistic(const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  dvariable z;
  if (value(x) >= 0.0) {
    z = 1.0 / (exp(-x) + 1.0);
  } else {
    dvariable e = exp(x);
    z = e / (e + 1.0);
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// z = log(p/(1 - p))
// dz/dp = 1/(p (1 - p))
dvariable inv_cumd_logistic(const prevariable& p) {
  RETURN_ARRAYS_INCREMENT();
  dvariable z = log(p / (1.0 - p));
  RETURN_ARRAYS_DECREMENT();
  return z;
}
