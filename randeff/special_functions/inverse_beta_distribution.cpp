// The inverse beta distribution function of df1b2variables takes its value
// from the constant form; its partials come from differentiating the solved
// identity Q(x(a, b, y); a, b) = y, with the partials of Q in the shapes
// carried to third order by the incomplete beta function of the third-order
// two-variable type and those in x from the beta density. The value is the
// constant form's root; the partials are taken at that root refined on the
// third-order function.
#include "special_functions/inverse_beta_distribution.hpp"

#include <cmath>

#include "arith/elementary_functions.hpp"
#include "arith/explicit_partials.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "special/incomplete_beta.hpp"
#include "special_functions/implicit_partials.hpp"
#include "special_functions/normal_distribution.hpp"

namespace {

// Q(x; a, b) = (I_x - I_eps)/(I_(1-eps) - I_eps) and its slope in x,
//   Q_x = g = x^(a-1) (1 - x)^(b-1) / (B(a, b) (I_(1-eps) - I_eps)),
// each with its partials in (a, b) to third order.
class renormalised_beta {
 public:
  renormalised_beta(double a, double b, double eps) : a_(a), b_(b) {
    a_.first(0) = 1.0;
    b_.first(1) = 1.0;
    lower_ = betai(a_, b_, eps);
    range_ = betai(a_, b_, 1.0 - eps) - lower_;
    log_beta_ = gammln(a_) + gammln(b_) - gammln(a_ + b_);
  }
  df3_two_variable operator()(double x) const { return (betai(a_, b_, x) - lower_) / range_; }
  df3_two_variable slope(double x) const {
    return exp((a_ - 1.0) * std::log(x) + (b_ - 1.0) * std::log(1.0 - x) - log_beta_) / range_;
  }
  const df3_two_variable& a() const { return a_; }
  const df3_two_variable& b() const { return b_; }

 private:
  init_df3_two_variable a_, b_;
  df3_two_variable lower_, range_, log_beta_;
};

// phi(x, a, b, y) = Q(x; a, b) - y at its root x (indices 0 for x, 1 for a,
// 2 for b, 3 for y), with g = Q_x as above:
//   Q_xx  = g l,            l  = (a - 1)/x - (b - 1)/(1 - x),
//   Q_xxx = g (l^2 + l'),   l' = -(a - 1)/x^2 - (b - 1)/(1 - x)^2.
ternary_partials beta_quantile_partials(const renormalised_beta& q_of, double x) {
  const df3_two_variable q = q_of(x);
  const df3_two_variable g = q_of.slope(x);
  const df3_two_variable l = (q_of.a() - 1.0) / x - (q_of.b() - 1.0) / (1.0 - x);
  const df3_two_variable gl = g * l;
  const double a = q_of.a().value(), b = q_of.b().value();
  const double dl = -(a - 1.0) / (x * x) - (b - 1.0) / ((1.0 - x) * (1.0 - x));

  root_function_partials<4> phi;
  phi.set(3, -1.0);
  phi.set(0, g.value());
  phi.set(0, 0, gl.value());
  phi.set(0, 0, 0, g.value() * (l.value() * l.value() + dl));
  for (int i = 0; i < 2; ++i) {
    phi.set(1 + i, q.first(i));
    phi.set(0, 1 + i, g.first(i));
    phi.set(0, 0, 1 + i, gl.first(i));
    for (int j = i; j < 2; ++j) {
      phi.set(1 + i, 1 + j, q.second(i, j));
      phi.set(0, 1 + i, 1 + j, g.second(i, j));
      for (int k = j; k < 2; ++k) phi.set(1 + i, 1 + j, 1 + k, q.third(i, j, k));
    }
  }
  ternary_partials f;
  implicit_partials<3>(phi, f.p);
  return f;
}

// The constant solver's root x0 after one Newton step on Q, whose partials
// are exact to rounding: the constant form's own error (its log-gamma and
// fraction, some 1e-10) would otherwise move the point where the partials
// are taken from one argument to the next.
double accurate_root(const renormalised_beta& q, double x0, double y) {
  const double x1 = x0 - (q(x0).value() - y) / q.slope(x0).value();
  return x1 > 0.0 && x1 < 1.0 ? x1 : x0;
}

}  // namespace

df1b2variable inv_cumd_beta_stable(const df1b2variable& a, const df1b2variable& b, const df1b2variable& y,
                                   double eps) {
  const double x = inv_cumd_beta_stable(*a.u, *b.u, *y.u, eps);
  const renormalised_beta q(*a.u, *b.u, eps);
  return ternary_result(a, b, y, x, beta_quantile_partials(q, accurate_root(q, x, *y.u)));
}

// t = s sqrt(n (1/w - 1)), w = inv_cumd_beta_stable(n/2, 1/2, y, eps),
// y = 2u (s = -1) below the median, else 2(1 - u) (s = 1)
df1b2variable inv_cumd_t(const df1b2variable& n, const df1b2variable& u, double eps) {
  const bool lower = *u.u < 0.5;
  df1b2variable y;
  if (lower) {
    y = 2.0 * u;
  } else {
    y = 2.0 * (df1b2variable(1.0) - u);
  }
  const df1b2variable w = inv_cumd_beta_stable(0.5 * n, df1b2variable(0.5), y, eps);
  return (lower ? -1.0 : 1.0) * sqrt(n * (1.0 / w - df1b2variable(1.0)));
}

df1b2variable t_deviate(const df1b2variable& x, const df1b2variable& n) {
  return inv_cumd_t(n, squeezed_cumd_norm(x, 0.9999, 0.00005), 1e-7);
}

df1b2variable beta_deviate(const df1b2variable& a, const df1b2variable& b, const df1b2variable& x, double eps) {
  return inv_cumd_beta_stable(a, b, squeezed_cumd_norm(x, 0.9999999, 5e-8), eps);
}
