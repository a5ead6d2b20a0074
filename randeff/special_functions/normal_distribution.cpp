// Phi and its squeezed form on df1b2variables, with the normal density and
// its derivatives as the recorded partials.
#include "special_functions/normal_distribution.hpp"

#include <cmath>

#include "arith/explicit_partials.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "special/normal_distribution.hpp"

namespace {

double normal_density(double x) { return 0.3989422804014327 * std::exp(-0.5 * x * x); }

}  // namespace

// z = Phi(x)
// dz/dx = phi(x), d2z/dx2 = -x phi(x), d3z/dx3 = (x^2 - 1) phi(x)
df1b2variable cumd_norm(const df1b2variable& x) {
  const double xu = *x.u;
  const double f = normal_density(xu);
  return unary_result(x, cumd_norm(xu), f, -xu * f, (xu * xu - 1.0) * f);
}

// z = (Phi(x) - 0.5) b + 0.5
// dz/dx = b phi(x), d2z/dx2 = -b x phi(x), d3z/dx3 = b (x^2 - 1) phi(x)
df1b2variable bounded_cumd_norm(const df1b2variable& x, double b) {
  const double xu = *x.u;
  const double f = b * normal_density(xu);
  return unary_result(x, bounded_cumd_norm(xu, b), f, -xu * f, (xu * xu - 1.0) * f);
}

df1b2variable squeezed_cumd_norm(const df1b2variable& x, double squeeze, double shift) {
  df1b2variable u = cumd_norm(x);
  u = squeeze * u + shift;
  return u;
}
