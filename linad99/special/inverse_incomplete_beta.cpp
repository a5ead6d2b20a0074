// The inverse of the beta distribution function renormalised to [eps, 1 - eps].
// Newton's method works in the logit u = log(x/(1 - x)), where the function
// is far closer to linear in the tails than in x, and a bracket that every
// residual narrows stops a step from leaving the interval: a step past the
// bracket goes halfway to it instead. From the mean to a tail quantile of
// 1e-8 the steps shrink to a fraction of a unit in u, so reaching it can take
// some 40 steps. The variable form differentiates the solved identity, with
// the shape partials from the first-derivative type.
#include <cmath>
#include <iostream>
#include <limits>

#include "engine/exit_hooks.hpp"
#include "special/incomplete_beta.hpp"
#include "special/log_gamma.hpp"

namespace {

// Newton steps allowed, and the residual that ends them. Near 1 - eps with a
// small second shape the doubles next to x can differ by more than 1e-12 in
// probability; the result is then the best representable x, and a residual
// above the forward function's own accuracy is reported.
const int max_steps = 100;
const double target_residual = 1e-12;
const double reported_residual = 1e-9;

double beta_function(double a, double b) { return std::exp(gammln(a) + gammln(b) - gammln(a + b)); }

// The renormalised distribution function Q(x) = (I_x - I_eps)/(I_(1-eps) - I_eps)
// as its two constants.
struct renormalised_beta {
  double a, b, lower, scale;
  renormalised_beta(double a_, double b_, double eps)
      : a(a_),
        b(b_),
        lower(betai(a_, b_, eps, 100)),
        scale(1.0 / (betai(a_, b_, 1.0 - eps, 100) - lower)) {}
  double operator()(double x) const { return (betai(a, b, x, 100) - lower) * scale; }
};

}  // namespace

double inv_cumd_beta_stable(double a, double b, double y, double eps) {
  // Written so that a NaN fails every test: it would otherwise pass them and
  // the iteration would hand back its starting point.
  if (!(y >= 0.0 && y <= 1.0) || !(a > 0.0) || !(b > 0.0) || !(eps >= 0.0 && eps < 0.5)) {
    ad_fatal("Illegal value in inv_cumd_beta\n", 1);
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Start at the mean, moved inside the interval when eps excludes it.
  double x0 = a / (a + b);
  if (eps >= x0) x0 = 1.1 * eps;
  if (1.0 - eps <= x0) x0 = (1.0 - eps) - 0.1 * eps;
  double u = std::log(x0 / (1.0 - x0));
  const double he = std::log(eps / (1.0 - eps));
  const double beta_ab = beta_function(a, b);
  const renormalised_beta q(a, b, eps);
  const double q0 = q(x0);
  double lo = q0 < y ? u : he;
  double hi = q0 > y ? u : -he;
  double x = x0;
  double r = 0.0;
  for (int i = 0; i < max_steps; ++i) {
    x = 1.0 / (std::exp(-u) + 1.0);
    r = y - q(x);
    if (std::fabs(r) <= target_residual) break;
    if (r < 0.0 && u < hi) hi = u;
    if (r > 0.0 && u > lo) lo = u;
    // dQ/du = x^(a-1) (1 - x)^(b-1)/B(a, b) dx/du, dx/du = e^-u/(1 + e^-u)^2
    const double e = std::exp(-u);
    const double slope = std::pow(x, a - 1.0) * std::pow(1.0 - x, b - 1.0) / beta_ab * e /
                         ((1.0 + e) * (1.0 + e)) * q.scale;
    const double step = r / slope;
    const double t = u + step;
    if (step < 0.0) u = lo > t ? lo + 0.5 * (u - lo) : t;
    if (step > 0.0) u = hi < t ? u + 0.5 * (hi - u) : t;
  }
  if (std::fabs(r) > reported_residual) {
    std::cerr << "inv_cumd_beta_stable: no convergence, residual " << r << std::endl;
  }
  return x;
}

// x solves Q(x; a, b) = y
// dx/dy = 1/Q_x = (I_(1-eps) - I_eps) B(a, b)/(x^(a-1) (1 - x)^(b-1)),
// dx/da = -Q_a/Q_x, dx/db = -Q_b/Q_x
dvariable inv_cumd_beta_stable(const prevariable& a, const prevariable& b, const prevariable& y,
                               double eps) {
  const double av = value(a), bv = value(b);
  const double x = inv_cumd_beta_stable(av, bv, value(y), eps);
  dvariable result;
  value(result) = x;
  if (gradient_structure::no_derivatives) return result;
  const init_df1_two_variable sa(a);
  const init_df1_two_variable sb(b);
  const df1_two_variable lower = betai(sa, sb, eps, 0);
  const df1_two_variable q = (betai(sa, sb, x, 0) - lower) / (betai(sa, sb, 1.0 - eps, 0) - lower);
  const renormalised_beta qc(av, bv, eps);
  const double w =
      beta_function(av, bv) / (qc.scale * std::pow(x, av - 1.0) * std::pow(1.0 - x, bv - 1.0));
  gradient_structure::GRAD_STACK1->set_gradient_stack(default_evaluation3ind, &result.v->x, &a.v->x,
                                                      -w * q.partial_first(), &b.v->x,
                                                      -w * q.partial_second(), &y.v->x, w);
  return result;
}
