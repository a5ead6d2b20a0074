// Temporary log-gamma for the incomplete beta function (see the header):
// Lanczos series in the six-term form for constants and the nine-coefficient
// form (g = 7) for variables.
#include "special/log_gamma_standin.hpp"

#include <cmath>

#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"

double gammln(double z) {
  const double x = z - 1.0;
  const double t = x + 5.5;
  const double s = 1.0 + 76.18009173 / (x + 1.0) - 86.50532033 / (x + 2.0) +
                   24.01409822 / (x + 3.0) - 1.231739516 / (x + 4.0) + 0.00120858003 / (x + 5.0) -
                   5.36382e-6 / (x + 6.0);
  return std::log(2.50662827465 * s) - (t - (x + 0.5) * std::log(t));
}

namespace {
const double lanczos[9] = {0.9999999999998099,   676.5203681218851,    -1259.1392167224028,
                           771.3234287776531,    -176.6150291621406,   12.507343278686905,
                           -0.13857109526572012, 9.984369578019572e-6, 1.5056327351493116e-7};

// z = (x + 1/2) log t + log(2 pi)/2 - t + log C, x = z - 1, t = x + 7.5,
// C = c0 + sum c_k/(x + k)
// dz/dz = log t + (x + 1/2)/t - 1 + E/C, E = -sum c_k/(x + k)^2
dvariable series(const prevariable& z) {
  const double x = value(z) - 1.0;
  const double t = x + 7.5;
  double c = lanczos[0], e = 0.0;
  for (int k = 1; k <= 8; ++k) {
    const double r = 1.0 / (x + k);
    c += lanczos[k] * r;
    e -= lanczos[k] * r * r;
  }
  dvariable result;
  value(result) = (x + 0.5) * std::log(t) + 0.9189385332046728 - t + std::log(c);
  gradient_structure::GRAD_STACK1->set_gradient_stack(default_evaluation, &result.v->x, &z.v->x,
                                                      std::log(t) + (x + 0.5) / t - 1.0 + e / c,
                                                      nullptr, 0.0);
  return result;
}
}  // namespace

dvariable gammln(const prevariable& z) {
  if (value(z) >= 0.5) return series(z);
  RETURN_ARRAYS_INCREMENT();
  dvariable w = 1.0 - z;
  dvariable g = series(w);
  dvariable result = 1.1447298858494002 - log(sin(3.141592653589793 * z)) - g;
  RETURN_ARRAYS_DECREMENT();
  return result;
}
