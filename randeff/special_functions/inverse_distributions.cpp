// Inverse gamma and mixture quantiles of df1b2variables and their deviates.
// The value of each inverse is that of its constant form; the partials come
// from differentiating the identity F(x(p, ...), ...) = p.
#include "special_functions/inverse_distributions.hpp"

#include <cmath>

#include "arith/explicit_partials.hpp"
#include "special/df3_two_variable.hpp"
#include "special/heavy_tailed_mixtures.hpp"
#include "special/incomplete_gamma.hpp"
#include "special/inverse_incomplete_gamma.hpp"
#include "special_functions/implicit_partials.hpp"
#include "special_functions/normal_distribution.hpp"

namespace {

// x(p, a) solves phi(x, p, a) = P(x, a) - p = 0: phi_p = -1, and the other
// partials of phi are those of P (indices 0 for x, 1 for p, 2 for a).
binary_partials gamma_quantile_partials(const df3_two_variable& P) {
  root_function_partials<3> phi;
  phi.set(1, -1.0);
  for (int i = 0; i < 2; ++i) {
    const int s = 2 * i;  // P's variable i (x or a) as an index of phi
    phi.set(s, P.first(i));
    for (int j = i; j < 2; ++j) {
      phi.set(s, 2 * j, P.second(i, j));
      for (int k = j; k < 2; ++k) phi.set(s, 2 * j, 2 * k, P.third(i, j, k));
    }
  }
  binary_partials f;
  implicit_partials<2>(phi, f.p);
  return f;
}

// The density f of a mixture at x with its first two derivatives in x.
struct density_derivatives {
  double f, f1, f2;
};

// x = x(p), F(x) = p
// dx/dp = 1/f, d2x/dp2 = -f' (1/f)^3, d3x/dp3 = -f'' (1/f)^4 + 3 f'^2 (1/f)^5
df1b2variable quantile_result(const df1b2variable& p, double x, const density_derivatives& d) {
  const double r = 1.0 / d.f;
  const double r3 = r * r * r;
  return unary_result(p, x, r, -d.f1 * r3, -d.f2 * r3 * r + 3.0 * d.f1 * d.f1 * r3 * r * r);
}

// f(x) = phi0 (0.95 e^(-x^2/2) + (0.05/a) e^(-x^2/(2 a^2)))
density_derivatives normal_mixture_density(double x, double a) {
  constexpr double phi0 = 0.3989422804014327;
  const double g = 0.95 * std::exp(-0.5 * x * x);
  const double a2 = a * a;
  const double h = 0.05 / a * std::exp(-0.5 * x * x / a2);
  return {phi0 * (g + h), phi0 * (-x * g - x / a2 * h), phi0 * ((x * x - 1.0) * g + (x * x / a2 - 1.0) / a2 * h)};
}

// f(x) = c e^(-x^2/2) + (0.05/a) g(x/a), g(t) = s(t) (1 - s(t)), s the logistic function
density_derivatives normal_logistic_mixture_density(double x, double a) {
  constexpr double c = 0.37899516638136105;
  const double n = c * std::exp(-0.5 * x * x);
  const double s = 1.0 / (1.0 + std::exp(-x / a));
  const double g = s * (1.0 - s);
  const double g1 = g * (1.0 - 2.0 * s);
  const double g2 = g * ((1.0 - 2.0 * s) * (1.0 - 2.0 * s) - 2.0 * g);
  return {n + 0.05 / a * g, -x * n + 0.05 / (a * a) * g1, (x * x - 1.0) * n + 0.05 / (a * a * a) * g2};
}

}  // namespace

df1b2variable inv_cumd_gamma(const df1b2variable& p, const df1b2variable& alpha) {
  const double x0 = inv_cumd_gamma(*p.u, *alpha.u);
  init_df3_two_variable x(x0);
  init_df3_two_variable a(*alpha.u);
  x.first(0) = 1.0;
  a.first(1) = 1.0;
  return binary_result(p, alpha, x0, gamma_quantile_partials(cumd_gamma(x, a)));
}

df1b2variable gamma_deviate(const df1b2variable& x, const df1b2variable& alpha) {
  return inv_cumd_gamma(squeezed_cumd_norm(x, 0.9999, 0.00005), alpha);
}

df1b2variable norm_to_gamma(const df1b2variable& x, const df1b2variable& alpha, double bound) {
  return inv_cumd_gamma(bounded_cumd_norm(x, bound), alpha);
}

df1b2variable inv_cumd_normal_mixture(const df1b2variable& p, double a) {
  const double x = inv_cumd_normal_mixture(*p.u, a);
  return quantile_result(p, x, normal_mixture_density(x, a));
}

df1b2variable inv_cumd_normal_logistic_mixture(const df1b2variable& p, double a) {
  const double x = inv_cumd_normal_logistic_mixture(*p.u, a);
  return quantile_result(p, x, normal_logistic_mixture_density(x, a));
}

df1b2variable robust_normal_mixture_deviate(const df1b2variable& x, double a) {
  return inv_cumd_normal_mixture(squeezed_cumd_norm(x, 0.99999999, 5e-9), a);
}

df1b2variable robust_normal_logistic_mixture_deviate(const df1b2variable& x, double a) {
  return inv_cumd_normal_logistic_mixture(squeezed_cumd_norm(x, 0.99999999, 5e-9), a);
}
