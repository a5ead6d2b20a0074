// Reference derivatives for tests of the second-order type: a formula of
// two variables, written on df3_two_variable (forward mode to third order),
// gives the value, gradient and Hessian that expect_second_order_agrees
// compares with the three passes. The formula is the test's own expression
// of the function, so the recorded partials are checked against derivatives
// carried through it rather than against themselves.
#pragma once

#include <cmath>
#include <functional>

#include "special/df3_two_variable.hpp"
#include "special/normal_distribution.hpp"
#include "three_passes.hpp"

using df3_formula = std::function<df3_two_variable(const df3_two_variable& x, const df3_two_variable& y)>;

// f(u) from f and its first three derivatives at u's value, by the chain rule:
//   z_i = f' u_i, z_ij = f'' u_i u_j + f' u_ij,
//   z_ijk = f''' u_i u_j u_k + f'' (u_ij u_k + u_ik u_j + u_jk u_i) + f' u_ijk.
inline df3_two_variable compose(const df3_two_variable& u, double f0, double f1, double f2, double f3) {
  df3_two_variable z(f0);
  for (int i = 0; i < 2; ++i) {
    z.first(i) = f1 * u.first(i);
    for (int j = i; j < 2; ++j) {
      z.second(i, j) = f2 * u.first(i) * u.first(j) + f1 * u.second(i, j);
      for (int k = j; k < 2; ++k)
        z.third(i, j, k) = f3 * u.first(i) * u.first(j) * u.first(k) +
                           f2 * (u.second(i, j) * u.first(k) + u.second(i, k) * u.first(j) +
                                 u.second(j, k) * u.first(i)) +
                           f1 * u.third(i, j, k);
    }
  }
  return z;
}

inline df3_two_variable sqrt(const df3_two_variable& u) { return exp(0.5 * log(u)); }

// Phi(u): the value of the constant cumd_norm, the derivatives those of the
// normal density.
inline df3_two_variable cumd_norm(const df3_two_variable& u) {
  const double x = u.value();
  const double f = 0.3989422804014327 * std::exp(-0.5 * x * x);
  return compose(u, cumd_norm(x), f, -x * f, (x * x - 1.0) * f);
}

// The values of formula at (p[0], p[1]) as expect_second_order_agrees takes them.
inline analytic_function df3_reference(const df3_formula& formula) {
  return [formula](const std::vector<double>& p) {
    init_df3_two_variable x(p[0]);
    init_df3_two_variable y(p[1]);
    x.first(0) = 1.0;
    y.first(1) = 1.0;
    const df3_two_variable f = formula(x, y);
    return second_order_values{f.value(),
                               {f.first(0), f.first(1)},
                               {{f.second(0, 0), f.second(0, 1)}, {f.second(1, 0), f.second(1, 1)}}};
  };
}
