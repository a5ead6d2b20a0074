// Step 1 of the estimates for a banded or full random-effects Hessian H:
// the mode uhat by the Newton iteration and, at it, the Laplace pass, which
// gives the calls' values, H, the fixed-effect gradient dg/dx and the cross
// block D = d2g/du dx; and the failed evaluation when there is no mode.
#include <iostream>

#include "laplace/estimate_choice.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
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
