// The special functions of the second-order type on functions of two
// independents: value, gradient and Hessian against derivatives carried
// through the test's own expression of each function in third-order forward
// mode, third derivatives along a direction against central differences of
// that Hessian.
#include <gtest/gtest.h>

#include <cmath>

#include "df3_reference.hpp"
#include "special/incomplete_beta.hpp"
#include "special/incomplete_gamma.hpp"
#include "special/inverse_incomplete_gamma.hpp"
#include "special/heavy_tailed_mixtures.hpp"
#include "special/function_tweaker.hpp"
#include "special/log_gamma.hpp"

namespace {

using d3 = df3_two_variable;

d3 log_factorial(const d3& x) { return gammln(x + 1.0); }

// The regularised incomplete beta by its hypergeometric series
//   I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) sum_n (a + b)_n/(a + 1)_n x^n,
// an expression independent of the continued fraction; above 1/2 by the
// symmetry I_x(a, b) = 1 - I_(1-x)(b, a), so that the series converges fast.
d3 incomplete_beta_series(const d3& a, const d3& b, const d3& x) {
  if (x.value() > 0.5) return 1.0 - incomplete_beta_series(b, a, 1.0 - x);
  d3 term(1.0);
  d3 sum(1.0);
  for (int n = 0; n < 600; ++n) {
    term = term * ((a + b + static_cast<double>(n)) / (a + (1.0 + n))) * x;
    sum += term;
  }
  const d3 log_prefactor = a * log(x) + b * log(1.0 - x) - log(a) - (gammln(a) + gammln(b) - gammln(a + b));
  return exp(log_prefactor) * sum;
}

// The solution X of F(X) = p at x0, its partials carried to third order by
// chord steps X := X - (F(X) - p)/c with c close to F'(x0), the value held
// at x0: the step's derivative in X is then near 0, so each step gains at
// least one order.
template <class Cdf>
d3 implicit_solution(double x0, const d3& p, Cdf cdf) {
  const double h = 1e-6;
  const double slope = (cdf(d3(x0 + h)).value() - cdf(d3(x0 - h)).value()) / (2 * h);
  d3 x(x0);
  for (int i = 0; i < 40; ++i) {
    x = x - (cdf(x) - p) / slope;
    x = x - (x.value() - x0);
  }
  return x;
}

d3 gamma_quantile(const d3& p, const d3& a) {
  return implicit_solution(inv_cumd_gamma(p.value(), a.value()), p, [&](const d3& x) { return cumd_gamma(x, a); });
}

// x as the first variable: value x, first partial 1.
d3 init_df3_with_slope(double x) {
  init_df3_two_variable v(x);
  v.first(0) = 1.0;
  return v;
}

// (I_x - I_eps)/(I_(1-eps) - I_eps), with I_(1-eps)(a, b) = 1 - I_eps(b, a).
d3 renormalised_beta(const d3& x, const d3& a, const d3& b, double eps) {
  const d3 lower = incomplete_beta_series(a, b, d3(eps));
  const d3 upper = 1.0 - incomplete_beta_series(b, a, d3(eps));
  return (incomplete_beta_series(a, b, x) - lower) / (upper - lower);
}

// The root of the series form, from the constant inverse's: the central
// differences of the Hessian then see a smooth function, not the constant
// solver's own error (near 1e-11) from point to point.
d3 beta_quantile(const d3& a, const d3& b, const d3& y, double eps) {
  const auto q = [&](const d3& x) { return renormalised_beta(x, a, b, eps); };
  double x0 = inv_cumd_beta_stable(a.value(), b.value(), y.value(), eps);
  for (int i = 0; i < 3; ++i) {
    const d3 f = q(init_df3_with_slope(x0));
    x0 -= (f.value() - y.value()) / f.first(0);
  }
  return implicit_solution(x0, y, q);
}

// t = -sqrt(n (1/w - 1)) below the median, w the beta quantile of 2u, and
// the mirror above it.
d3 t_quantile(const d3& n, const d3& u, double eps) {
  const bool lower = u.value() < 0.5;
  const d3 w = beta_quantile(0.5 * n, d3(0.5), lower ? 2.0 * u : 2.0 * (1.0 - u), eps);
  return (lower ? -1.0 : 1.0) * sqrt(n * (1.0 / w - 1.0));
}

// Phi with the constant cumd_norm's value at the anchor and the exact
// function's changes around it. The constant is an approximation (near
// 1e-7) whose slope is not the normal density that Phi of df1b2variables
// records, so a reference with the constant's values at neighbouring points
// would show its slope error in the central differences of the Hessian.
d3 anchored_cumd_norm(const d3& x, double anchor) {
  const auto exact = [](double t) { return 0.5 * std::erfc(-t / std::sqrt(2.0)); };
  const double v = x.value();
  const double f = 0.3989422804014327 * std::exp(-0.5 * v * v);
  return compose(x, exact(v) + (cumd_norm(anchor) - exact(anchor)), f, -v * f, (v * v - 1.0) * f);
}

d3 normal_mixture_cdf(const d3& x, double s) { return 0.95 * cumd_norm(x) + 0.05 * cumd_norm(x / s); }

d3 normal_logistic_mixture_cdf(const d3& x, double a) {
  return 0.95 * cumd_norm(x) + 0.05 / (1.0 + exp(-1.0 * x / a));
}

struct derivative_case {
  const char* name;
  std::vector<double> x0;
  df1b2_function f;
  df3_formula expected;
};

const std::vector<derivative_case> cases{
    {"gammln above 0.5: gammln(x y)", {1.3, 2.2},
     [](const init_df1b2vector& v) { return gammln(v(1) * v(2)); },
     [](const d3& x, const d3& y) { return gammln(x * y); }},
    {"gammln below 0.5 by reflection: gammln(x y)", {0.3, 0.8},
     [](const init_df1b2vector& v) { return gammln(v(1) * v(2)); },
     [](const d3& x, const d3& y) { return gammln(x * y); }},
    {"log_comb of two variables, of a constant n and of a constant k", {7.5, 2.5},
     [](const init_df1b2vector& v) { return log_comb(v(1), v(2)) + log_comb(9.0, v(2)) + log_comb(v(1), 3.0); },
     [](const d3& n, const d3& k) {
       return (log_factorial(n) - log_factorial(k) - log_factorial(n - k)) +
              (factln(9.0) - log_factorial(k) - log_factorial(9.0 - k)) +
              (log_factorial(n) - factln(3.0) - log_factorial(n - 3.0));
     }},
    {"gamma densities: variable shape and rate, and constant ones", {1.7, 0.6},
     [](const init_df1b2vector& v) {
       return log_gamma_density(v(1) * v(2), v(1), v(2)) + gamma_density(v(1), 2.5, 1.5);
     },
     [](const d3& r, const d3& mu) {
       const d3 x = r * mu;
       return (r * log(mu) + (r - 1.0) * log(x) - mu * x - gammln(r)) +
              exp(2.5 * std::log(1.5) + 1.5 * log(r) - 1.5 * r - gammln(2.5));
     }},
    {"Poisson and negative binomial probabilities of the count 3", {2.2, 1.8},
     [](const init_df1b2vector& v) { return log_density_poisson(3.0, v(1)) + negbinomial_density(3.0, v(1), v(2)); },
     [](const d3& mu, const d3& tau) {
       const d3 r = mu / (tau - 1.0);
       const d3 log_p = gammln(3.0 + r) - gammln(r) - gammln(4.0) + r * log(r) + 3.0 * log(mu) -
                        (3.0 + r) * log(r + mu);
       return (-1.0 * mu + 3.0 * log(mu) - gammln(4.0)) + exp(log_p);
     }},
    {"logistic, its slope and log slope above the switch at -20", {1.5, -0.8},
     [](const init_df1b2vector& v) {
       const df1b2variable t = v(1) * v(2);
       return logistic(-1.0, 3.0, t) + dflogistic(-1.0, 3.0, t) + log_der_logistic(-1.0, 3.0, t);
     },
     [](const d3& x, const d3& y) {
       const d3 e = exp(-1.0 * (x * y));
       const d3 slope = 4.0 * e / ((1.0 + e) * (1.0 + e));
       return (-1.0 + 4.0 / (1.0 + e)) + slope + log(slope);
     }},
    {"logistic, its slope and log slope below the switch", {5.0, -4.5},
     [](const init_df1b2vector& v) {
       const df1b2variable t = v(1) * v(2);
       return logistic(0.0, 2.0, t) * 1e9 + dflogistic(0.0, 2.0, t) * 1e9 + log_der_logistic(0.0, 2.0, t);
     },
     [](const d3& x, const d3& y) {
       const d3 e = exp(-1.0 * (x * y));
       const d3 slope = 2.0 * e / ((1.0 + e) * (1.0 + e));
       return (2.0 / (1.0 + e)) * 1e9 + slope * 1e9 + log(slope);
     }},
    {"double-exponential distribution on both sides of 0 and its inverse on both sides of 1/2", {0.7, -0.9},
     [](const init_df1b2vector& v) {
       return cumd_exponential(v(1)) + cumd_exponential(v(2)) + inv_cumd_exponential(v(1) * 0.5) +
              inv_cumd_exponential(0.5 + 0.4 * v(1) * v(1));
     },
     [](const d3& x, const d3& y) {
       return (1.0 - 0.5 * exp(-1.0 * x)) + 0.5 * exp(y) + log(x) - log(2.0 * (1.0 - (0.5 + 0.4 * x * x)));
     }},
    {"bounder on both sides of its switch", {1.2, 9.0},
     [](const init_df1b2vector& v) { return bounder(v(1), -2.0, 5.0, 0.5) + bounder(v(2) * v(1) * 2.0, 0.0, 1.0, 1.0); },
     [](const d3& x, const d3& y) {
       const d3 e = exp(x / 0.5);
       return (-2.0 + 7.0 * (e / (1.0 + e))) + 1.0 / (1.0 + exp(-1.0 * (y * x * 2.0)));
     }},
    {"tweaker in its lower zone, between and in its upper zone", {0.1, 0.5},
     [](const init_df1b2vector& v) {
       const df1b2function_tweaker tweak(0.2, 0.5);
       return tweak(v(1)) + tweak(v(2)) * tweak(v(1) + 0.75);
     },
     [](const d3& x, const d3& y) {
       const function_tweaker reference(0.2, 0.5);
       const auto lift = [&](const d3& t) {
         return t + 0.1 + reference.coffs(1) * t * t * t + reference.coffs(2) * t * t * t * t +
                reference.coffs(3) * t * t * t * t * t;
       };
       return lift(x) + y * (1.0 - lift(1.0 - (x + 0.75)));
     }},
    {"betai, continued fraction for the first shape", {2.5, 1.5},
     [](const init_df1b2vector& v) { return betai(v(1), v(2), 0.3, 100); },
     [](const d3& a, const d3& b) { return incomplete_beta_series(a, b, d3(0.3)); }},
    // At an integer second shape the fraction's value is exact after b steps
    // while its derivatives in b are not.
    {"betai, continued fraction at an integer second shape", {2.5, 1.0},
     [](const init_df1b2vector& v) { return betai(v(1), v(2), 0.5, 100); },
     [](const d3& a, const d3& b) { return incomplete_beta_series(a, b, d3(0.5)); }},
    {"betai, continued fraction for the second shape past the middle", {1.2, 3.4},
     [](const init_df1b2vector& v) { return betai(v(1), v(2), 0.55, 100); },
     [](const d3& a, const d3& b) { return incomplete_beta_series(a, b, d3(0.55)); }},
    {"inv_cumd_gamma in p and the shape", {0.35, 2.3},
     [](const init_df1b2vector& v) { return inv_cumd_gamma(v(1), v(2)); },
     [](const d3& p, const d3& a) { return gamma_quantile(p, a); }},
    {"gamma_deviate and norm_to_gamma of a normal variate", {-0.3, 2.3},
     [](const init_df1b2vector& v) { return gamma_deviate(v(1), v(2)) + norm_to_gamma(v(1), v(2), 0.999); },
     [](const d3& x, const d3& a) {
       return gamma_quantile(0.9999 * cumd_norm(x) + 0.00005, a) +
              gamma_quantile((cumd_norm(x) - 0.5) * 0.999 + 0.5, a);
     }},
    {"normal-mixture quantile with spread 2 (not 3) in the centre", {0.3, 0.6},
     [](const init_df1b2vector& v) { return inv_cumd_normal_mixture(v(1) + v(2), 2.0); },
     [](const d3& x, const d3& y) {
       const d3 p = x + y;
       return implicit_solution(inv_cumd_normal_mixture(p.value(), 2.0), p,
                               [](const d3& t) { return normal_mixture_cdf(t, 2.0); });
     }},
    {"normal-mixture quantile in the upper tail", {2.0, 3.0},
     [](const init_df1b2vector& v) { return inv_cumd_normal_mixture(0.999 + (v(1) + v(2)) * 1e-4, 5.0); },
     [](const d3& x, const d3& y) {
       const d3 p = 0.999 + (x + y) * 1e-4;
       return implicit_solution(inv_cumd_normal_mixture(p.value(), 5.0), p,
                               [](const d3& t) { return normal_mixture_cdf(t, 5.0); });
     }},
    {"normal-logistic mixture quantile", {0.3, 0.4},
     [](const init_df1b2vector& v) { return inv_cumd_normal_logistic_mixture(v(1) + v(2), 2.0); },
     [](const d3& x, const d3& y) {
       const d3 p = x + y;
       return implicit_solution(inv_cumd_normal_logistic_mixture(p.value(), 2.0), p,
                                [](const d3& t) { return normal_logistic_mixture_cdf(t, 2.0); });
     }},
    {"robust deviates of the two mixtures", {0.3, 0.6},
     [](const init_df1b2vector& v) {
       return robust_normal_logistic_mixture_deviate(v(1) * v(2), 1.5) + robust_normal_mixture_deviate(v(2), 4.0);
     },
     [](const d3& x, const d3& y) {
       const auto squeezed = [](const d3& z) { return 0.99999999 * cumd_norm(z) + 5e-9; };
       const d3 q = squeezed(x * y);
       const d3 r = squeezed(y);
       return implicit_solution(inv_cumd_normal_logistic_mixture(q.value(), 1.5), q,
                                [](const d3& t) { return normal_logistic_mixture_cdf(t, 1.5); }) +
              implicit_solution(inv_cumd_normal_mixture(r.value(), 4.0), r,
                                [](const d3& t) { return normal_mixture_cdf(t, 4.0); });
     }},
    {"inv_cumd_beta_stable in the two shapes", {2.5, 1.5},
     [](const init_df1b2vector& v) { return inv_cumd_beta_stable(v(1), v(2), df1b2variable(0.3), 1e-7); },
     [](const d3& a, const d3& b) { return beta_quantile(a, b, d3(0.3), 1e-7); }},
    {"inv_cumd_beta_stable with shapes and probability all moving", {1.8, 0.4},
     [](const init_df1b2vector& v) { return inv_cumd_beta_stable(v(1), v(1) + 3.0 * v(2), v(2), 1e-6); },
     [](const d3& s, const d3& t) { return beta_quantile(s, s + 3.0 * t, t, 1e-6); }},
    {"inv_cumd_t in n and u below and above the median", {5.0, 0.15},
     [](const init_df1b2vector& v) {
       return inv_cumd_t(v(1), v(2), 1e-7) + inv_cumd_t(v(1), 1.0 + (-1.0) * v(2) * v(2), 1e-7);
     },
     [](const d3& n, const d3& u) { return t_quantile(n, u, 1e-7) + t_quantile(n, 1.0 - u * u, 1e-7); }},
    {"t_deviate and beta_deviate of a normal variate", {0.4, 6.0},
     [](const init_df1b2vector& v) { return t_deviate(v(1), v(2)) + beta_deviate(0.5 * v(2), v(1) + 1.5, v(1), 1e-6); },
     [](const d3& x, const d3& n) {
       const d3 p = anchored_cumd_norm(x, 0.4);
       return t_quantile(n, 0.9999 * p + 0.00005, 1e-7) + beta_quantile(0.5 * n, x + 1.5, 0.9999999 * p + 5e-8, 1e-6);
     }},
};

TEST(SecondOrderSpecialFunctions, DerivativesAgreeWithForwardModeOfTheFormula) {
  for (const derivative_case& c : cases) expect_second_order_agrees(c.name, c.f, c.x0, df3_reference(c.expected));
}

}  // namespace
