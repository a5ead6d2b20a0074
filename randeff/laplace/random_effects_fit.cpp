// The framework's random-effects members: the calculator set-up of each
// phase and the model's second-order evaluation.
#include <iostream>

#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/fit_room.hpp"
#include "laplace/importance_sampling.hpp"
#include "laplace/inner_search.hpp"
#include "laplace/parameter_numbers.hpp"
#include "laplace/random_effects_scope.hpp"
#include "laplace/split_calls.hpp"
#include "parameters/initial_params.hpp"
#include "quadrature/gauss_hermite_option.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "tape/df1b2_gradlist.hpp"

// Prepares a phase of a random-effects fit: it counts the random effects, numbers all parameter
// elements, replaces the Laplace calculator and then gives the second-order parameters their
// values. The numbering has to agree with both counts before a calculator is built from them.
void function_minimizer::pre_user_function() { user_function(); }

void function_minimizer::build_laplace_calculator(int nfixed) {
  require_no_minimax();
  announce_calculator_set_up(nfixed);
  int nre = 0;
  {
    // The inner block ends this scope before parameter_numbers::build(), which expects the random
    // effects to be inactive.
    random_effects_scope only_random_effects;
    nre = initial_params::nvarcalc();
  }
  delete lapprox;
  // Stays null if ad_fatal returns below, so that find_hessian_structure can tell that the set-up
  // failed instead of using a deleted calculator.
  lapprox = nullptr;
  parameter_numbers::build();
  if (parameter_numbers::num_fixed_effects() != nfixed ||
      parameter_numbers::num_random_effects() != nre) {
    ad_fatal("The parameters of a random-effects model cannot be shared\n", 1);
    return;
  }
  make_room_for_independent_variables(nfixed + nre);
  lapprox = new laplace_approximation_calculator(nfixed, nre, 1, nfixed + nre, this);
  lapprox->gauss_hermite_points = gauss_hermite_points_option();
  lapprox->max_newton_steps = newton_steps_option();
  read_importance_sampling_options(*lapprox);

  initial_df1b2params::current_phase = initial_params::current_phase;
  initial_df1b2params::save_varsptr();
  allocate();
  initial_df1b2params::restore_varsptr();
  df1b2_gradlist::set_no_derivatives();
  const int n_all = initial_params::nvarcalc_all();
  // y carries the current values from initial_params over to the second-order parameters, which is
  // why this follows allocate().
  dvector y(1, n_all);
  initial_params::xinit_all(y);
  initial_df1b2params::reset_all(y);
}
