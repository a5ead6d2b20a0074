// Cauchy distribution with scale sqrt(2). The rounded 3.1415927 for pi is kept
// so that results match the rest of the system's Cauchy family. The variable
// forms are built from recorded division, atan, tan, products and sums, so
// their slopes are the exact derivatives of these formulas.
#include "special/cauchy_distribution.hpp"

#include <cmath>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"

namespace {
const double root2 = 1.4142135623730951;
const double rounded_pi = 3.1415927;
}  // namespace

double cumd_cauchy(const double& x) { return 0.5 + std::atan(x / root2) / rounded_pi; }

double inv_cumd_cauchy(const double& p) { return std::tan((p - 0.5) * rounded_pi) * root2; }

double density_cauchy(const double& x) { return 1.0 / (4.442883003792311 * (1.0 + x * (0.5 * x))); }

double log_density_cauchy(const double& x) {
  return -std::log(4.442883003792311 * (1.0 + x * (0.5 * x)));
}

// z = 0.5 + atan(x / sqrt 2) / pi
// dz/dx = 1 / (pi sqrt 2 (1 + x^2/2))
dvariable cumd_cauchy(const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  dvariable f(0.5 + atan(x / root2) / rounded_pi);
  RETURN_ARRAYS_DECREMENT();
  return f;
}

// z = 0.5 + a / pi, a = atan(x / sqrt 2)
// dz/dx = 1 / (pi sqrt 2 (1 + x^2/2))
dvariable kludge_cumd_cauchy(const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  dvariable a(atan(x / root2));
  dvariable f(0.5 + a / rounded_pi);
  RETURN_ARRAYS_DECREMENT();
  return f;
}

// z = sqrt 2 tan(pi (p - 0.5))
// dz/dp = sqrt 2 pi / cos^2(pi (p - 0.5))
dvariable inv_cumd_cauchy(const prevariable& p) {
  RETURN_ARRAYS_INCREMENT();
  dvariable x(root2 * tan(rounded_pi * (p - 0.5)));
  RETURN_ARRAYS_DECREMENT();
  return x;
}
