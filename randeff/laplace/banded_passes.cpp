// What one separable call contributes when its random effects are shared
// with other calls, so that the random-effects Hessian H is banded or full
// and only whole-model quantities can be solved: the passes add the call's
// pieces into the calculator's global H, gradient and cross block, and the
// estimate (random_effects_estimate.cpp) factors and solves once per pass. With
// e(a) the random-effect number of the call's random effect a:
//   Newton pass (flag 1):   H += the call's block, grad_u(e) += g_u;
//   Laplace pass (flag 2):  the call's value, H += block, laplace_gradient
//                           += g_x, banded_dux(e, x) += d2f/du dx;
//   adjoint pass (flag 3):  H += block; the bar-tilde parts seeded with the
//                           adjoint of H (the weights of 1/2 log det H), so
//                           passes 2 and 3 give the partials of that term by
//                           the fixed effects (banded_x_adjoint) and by the
//                           random effects (banded_u_adjoint).
#include <iostream>

#include "df1b2/init_df1b2variable.hpp"
#include "engine/exit_hooks.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/separable_call_parts.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

using namespace separable_call_parts;

namespace {

int random_effect_of(const call_split& c, int a, int nf) { return global_of(c.r(a)) - nf; }

// Adds the call's Hessian block into H, each cell of H once per pair.
void add_call_hessian(const random_effects_hessian& H, const call_split& c, int nf) {
  for (int a = 1; a <= c.m; ++a) {
    const int i = random_effect_of(c, a, nf);
    const init_df1b2variable& va = local_of(c.r(a));
    for (int b = 1; b <= c.m; ++b) {
      const int j = random_effect_of(c, b, nf);
      if (H.holds(i, j)) H(i, j) += va.u_bar[slot_of(c.r(b))];
    }
  }
}

}  // namespace

void laplace_approximation_calculator::do_separable_stuff_newton_raphson_banded(
    df1b2variable& f) {
  first_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  add_call_hessian(random_effects_hessian(*this), c, num_fixed_effects);
  for (int a = 1; a <= c.m; ++a) {
    grad_u(random_effect_of(c, a, num_fixed_effects)) += f.u_dot[slot_of(c.r(a))];
  }
  empty_tape();
}

void laplace_approximation_calculator::do_separable_stuff_laplace_approximation_banded(
    df1b2variable& f) {
  (*separable_function_values)(num_separable_calls) = value(f);
  first_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  add_call_hessian(random_effects_hessian(*this), c, num_fixed_effects);
  for (int b = 1; b <= c.p; ++b) laplace_gradient(global_of(c.s(b))) += f.u_dot[slot_of(c.s(b))];
  for (int a = 1; a <= c.m; ++a) {
    const int i = random_effect_of(c, a, num_fixed_effects);
    const init_df1b2variable& va = local_of(c.r(a));
    for (int b = 1; b <= c.p; ++b) banded_dux(i, global_of(c.s(b))) += va.u_bar[slot_of(c.s(b))];
  }
  empty_tape();
}

void laplace_approximation_calculator::do_separable_stuff_laplace_approximation_banded_adjoint(
    const df1b2variable& f) {
  first_pass(f);
  const call_split& c = split_call(num_fixed_effects);
  const random_effects_hessian H(*this);
  add_call_hessian(H, c, num_fixed_effects);
  for (int a = 1; a <= c.m; ++a) {
    const int i = random_effect_of(c, a, num_fixed_effects);
    init_df1b2variable& va = local_of(c.r(a));
    for (int b = 1; b <= c.m; ++b) {
      const int j = random_effect_of(c, b, num_fixed_effects);
      va.u_bar_tilde[slot_of(c.r(b))] = H.holds(i, j) ? H.adjoint(i, j) : 0.0;
    }
  }
  run_pass(2);
  run_pass(3);
  for (int b = 1; b <= c.p; ++b) {
    const int g = global_of(c.s(b));
    if (g < banded_x_adjoint.indexmin() || g > banded_x_adjoint.indexmax()) {
      std::cerr << "this can't happen\n";
      ad_exit(1);
      return;
    }
    banded_x_adjoint(g) += *local_of(c.s(b)).u_tilde;
  }
  for (int a = 1; a <= c.m; ++a) {
    banded_u_adjoint(random_effect_of(c, a, num_fixed_effects)) += *local_of(c.r(a)).u_tilde;
  }
  empty_tape();
}
