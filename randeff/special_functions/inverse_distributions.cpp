// Inverse gamma and mixture quantiles of df1b2variables and their deviates.
// The value of each inverse is that of its constant form; the partials come
// from differentiating the identity F(x(p, ...), ...) = p.
#include "special_functions/inverse_distributions.hpp"

#include <cmath>

#include "arith/explicit_partials.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "special/df3_two_variable.hpp"
#include "special/heavy_tailed_mixtures.hpp"
#include "special/incomplete_gamma.hpp"
#include "special/inverse_incomplete_gamma.hpp"
#include "special_functions/normal_distribution.hpp"

namespace {

// The partials of x(p, a) defined by P(x, a) = p, from the partials of P to
// third order at the solution. With D_a H = H_x x_a + H_a the total
// derivative in a:
//   x_p = 1/P_x, x_a = -P_a x_p, x_pp = -P_xx x_p^3,
//   x_pa = -(P_xx x_a + P_xa) x_p^2, x_aa = -N x_p, N = P_xx x_a^2 + 2 P_xa x_a + P_aa,
//   x_ppp = -P_xxx x_p^4 - 3 P_xx x_p^2 x_pp, x_ppa = D_a x_pp, x_paa = D_a x_pa, x_aaa = D_a x_aa.
binary_partials implicit_partials(const df3_two_variable& P) {
  const double px = P.first(0), pa = P.first(1);
  const double pxx = P.second(0, 0), pxa = P.second(0, 1), paa = P.second(1, 1);
  const double pxxx = P.third(0, 0, 0), pxxa = P.third(0, 0, 1), pxaa = P.third(0, 1, 1), paaa = P.third(1, 1, 1);
  const double xp = 1.0 / px;
  const double xa = -pa * xp;
  const double xpp = -pxx * xp * xp * xp;
  const double m = pxx * xa + pxa;  // D_a P_x
  const double xpa = -m * xp * xp;
  const double n = pxx * xa * xa + 2.0 * pxa * xa + paa;
  const double xaa = -n * xp;
  const double xppp = -pxxx * xp * xp * xp * xp - 3.0 * pxx * xp * xp * xpp;
  const double da_pxx = pxxx * xa + pxxa;
  const double xppa = -(da_pxx * xp * xp * xp + 3.0 * pxx * xp * xp * xpa);
  const double da_m = da_pxx * xa + pxx * xaa + pxxa * xa + pxaa;
  const double xpaa = -(da_m * xp * xp + 2.0 * m * xp * xpa);
  const double da_n = da_pxx * xa * xa + 2.0 * pxx * xa * xaa + 2.0 * (pxxa * xa + pxaa) * xa + 2.0 * pxa * xaa +
                      pxaa * xa + paaa;
  const double xaaa = -(da_n * xp + n * xpa);
  return binary_partials{{xp, xa, xpp, xpa, xaa, xppp, xppa, xpaa, xaaa}};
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

// squeeze Phi(x) + shift, the probability held in the variable that held Phi(x).
df1b2variable squeezed_probability(const df1b2variable& x, double squeeze, double shift) {
  df1b2variable u = cumd_norm(x);
  u = squeeze * u + shift;
  return u;
}

}  // namespace

df1b2variable inv_cumd_gamma(const df1b2variable& p, const df1b2variable& alpha) {
  const double x0 = inv_cumd_gamma(*p.u, *alpha.u);
  init_df3_two_variable x(x0);
  init_df3_two_variable a(*alpha.u);
  x.first(0) = 1.0;
  a.first(1) = 1.0;
  return binary_result(p, alpha, x0, implicit_partials(cumd_gamma(x, a)));
}

df1b2variable gamma_deviate(const df1b2variable& x, const df1b2variable& alpha) {
  return inv_cumd_gamma(squeezed_probability(x, 0.9999, 0.00005), alpha);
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
  return inv_cumd_normal_mixture(squeezed_probability(x, 0.99999999, 5e-9), a);
}

df1b2variable robust_normal_logistic_mixture_deviate(const df1b2variable& x, double a) {
  return inv_cumd_normal_logistic_mixture(squeezed_probability(x, 0.99999999, 5e-9), a);
}
