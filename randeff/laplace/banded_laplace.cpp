// The Laplace approximation when the random effects' Hessian H is banded or
// full. At the mode uhat (Newton iteration) the Laplace pass gives the calls'
// values, H, the fixed-effect gradient and the cross block D = d2g/du dx;
// with H = L L' the value is
//
//   L(x) = g(x, uhat) + sum_i log L(i, i) - (n_u / 2) log 2 pi,
//
// and its gradient dL/dx = dg/dx + 1/2 tr(H^-1 dH/dx) with the mode moving
// with x, d uhat/dx = -H^-1 D. The trace term needs H^-1 only where H has
// cells (inside the band, or on the sparse form's pattern): the selected
// inverse Z from L, at the cost of the factorisation, weights the cells
// (Z(i, i)/2 on the diagonal, Z(i, j) below it for the band and the sparse
// form, which hold each pair once; Z/2 for the dense full matrix), and
// the adjoint pass turns those weights into the term's partials a_x and a_u.
// Then dL/dx = dg/dx + a_x - (H^-1 a_u)' D, with one solve through L.
#include <iostream>

#include "arith/dmatrix_arithmetic.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/fixed_effects_chain_rule.hpp"
#include "laplace/hessian_factor.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
#include "laplace/separable_call_parts.hpp"
#include "minimizers/evaluation_check.hpp"
#include "model/quadratic_prior.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

bool laplace_approximation_calculator::shared_effects_mode_and_hessian(function_minimizer* m,
                                                                       dvector& start,
                                                                       int& failed) {
  const int nu = num_random_effects;
  uhat = current_random_effects(nu);
  if (zero_start_flag) uhat.initialize();
  start.allocate(1, nu);
  start = uhat;
  do_newton_raphson_state_space(m, 0.0, failed);
  if (failed) return false;
  // The Newton passes counted the calls (a model with quadratic priors
  // skips the detection that counts them first).
  if (separable_function_values == nullptr ||
      separable_function_values->indexmax() != num_separable_calls) {
    delete separable_function_values;
    separable_function_values = new dvector(1, num_separable_calls);
  }
  const random_effects_hessian H(*this);
  H.initialize();
  laplace_gradient.initialize();
  banded_dux.initialize();
  separable_function_values->initialize();
  separable_pass(separable_pass_code::laplace_terms, m);
  if (quadratic_prior::num_quadratic_prior > 0) {
    quadratic_prior::get_M_calculations();
    quadratic_prior::get_cHessian_contribution(hessian, num_fixed_effects);
  }
  return true;
}

double laplace_approximation_calculator::give_up_shared_effects(const dvector& start,
                                                                int& failed) {
  uhat = start;
  set_random_effects(start);
  failed = 1;
  return failed_trial_value;
}

double laplace_approximation_calculator::banded_laplace_approximation(function_minimizer* m,
                                                                      int& failed) {
  const int nu = num_random_effects;
  const int nf = num_fixed_effects;
  dvector start;
  if (!shared_effects_mode_and_hessian(m, start, failed)) {
    return give_up_shared_effects(start, failed);
  }
  const random_effects_hessian H(*this);
  double g_at_mode = 0.0;
  for (int i = 1; i <= num_separable_calls; ++i) g_at_mode += (*separable_function_values)(i);

  const hessian_factor L(H, *this);
  if (!L.positive_definite()) {
    std::cerr << "The Hessian of the random effects is not positive definite at their mode\n";
    return give_up_shared_effects(start, failed);
  }
  L.set_log_det_adjoint(H);
  // The Laplace term's value does not depend on the mode but through H.
  dvector no_mode_adjoint(1, nu);
  no_mode_adjoint.initialize();
  dvector w;
  laplace_gradient += through_mode_and_hessian(*this, H, L, no_mode_adjoint, m, w);
  // The adjoint of the full matrix is half its inverse.
  if (quadratic_prior::num_quadratic_prior > 0) {
    g_at_mode += quadratic_prior::get_laplace_contribution(2.0 * hessian_adjoint, w,
                                                           laplace_gradient, nf);
  }
  return g_at_mode + L.half_log_det() - nu * separable_call_parts::half_log_two_pi;
}
