// The mixture (1 - p) N(0, 1) + p Logistic(1) with a free weight p: its
// distribution function and quantile. The constant quantile takes ten Newton
// steps on log F from the logistic quantile and traces them on standard
// output; the variable one takes a single recorded Newton step on F from the
// normal quantile.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"
#include "special/heavy_tailed_mixtures.hpp"
#include "special/logistic_distribution.hpp"
#include "special/normal_distribution.hpp"

namespace {

const double normal_density_factor = 0.39894228;

// A weight outside [0, 1] is no mixture: the process ends, as the string
// types end it, with the C library's exit.
void require_weight(double p, const char* form) {
  if (p < 0.0 || p > 1.0) {
    std::cerr << "Error in " << form << " inv_cumd_norm_logistic -- illegal p value = " << p
              << std::endl;
    std::exit(1);
  }
}

// The logistic density h/(1 + h)^2, with h = e^-|z| so that h never overflows.
double logistic_density(double z) {
  const double h = std::exp(-std::fabs(z));
  return h / ((1.0 + h) * (1.0 + h));
}

}  // namespace

double cumd_norm_logistic(double x, double p) {
  return (1.0 - p) * cumd_norm(x) + p * cumd_logistic(x);
}

// z = p L(x) + (1 - p) Phi(x)
// dz/dx = p l(x) + (1 - p) dPhi/dx, the slopes of the two recorded parts
dvariable cumd_norm_logistic(const prevariable& x, double p) {
  RETURN_ARRAYS_INCREMENT();
  dvariable z = p * cumd_logistic(x) + (1.0 - p) * cumd_norm(x);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// The mixture is symmetric, so the quantile of y is minus that of 1 - y: the
// steps solve F(w) = q in the lower tail, q = min(y, 1 - y), where F is
// convex. Plain Newton steps from the logistic quantile overshoot there when
// the weight is small (the normal density at the start is tiny) and end in
// NaN; steps on log F, w += (log q - log F(w)) F(w)/f(w), are exact for the
// exponential tail of the logistic part and converge from either side.
double inv_cumd_norm_logistic(double y, double p) {
  require_weight(p, "double");
  std::cout << std::log(y) << " ";
  const bool upper = y > 0.5;
  const double q = upper ? 1.0 - y : y;
  const double sign = upper ? -1.0 : 1.0;
  double w = std::log(q / (1.0 - q));
  std::cout << std::log(cumd_norm_logistic(sign * w, p)) << " ";
  for (int i = 0; i < 10; ++i) {
    const double f =
        (1.0 - p) * normal_density_factor * std::exp(-0.5 * w * w) + p * logistic_density(w);
    const double F = cumd_norm_logistic(w, p);
    w += (std::log(q) - std::log(F)) * F / f;
    std::cout << cumd_norm_logistic(sign * w, p) << " ";
  }
  std::cout << std::endl;
  return sign * w;
}

// z = z0 + (y - F(z0)) w, z0 = the normal quantile of y,
// w = 1/((1 - p) phi(z0) + p l(z0)), all recorded
dvariable inv_cumd_norm_logistic(const prevariable& y, double p) {
  require_weight(p, "dvariable");
  RETURN_ARRAYS_INCREMENT();
  dvariable z;
  if (!(value(y) > 0.0 && value(y) < 1.0)) {
    // The normal quantile of such a y is a constant 0; NaN says what it is.
    z = std::numeric_limits<double>::quiet_NaN();
  } else {
    dvariable z0 = inv_cumd_norm_inner(y);
    dvariable h = value(z0) > 0.0 ? exp(-z0) : exp(z0);
    dvariable w =
        1.0 / ((1.0 - p) * normal_density_factor * exp(-0.5 * z0 * z0) + p * (h / square(1.0 + h)));
    z = z0 + (y - cumd_norm_logistic(z0, p)) * w;
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}
