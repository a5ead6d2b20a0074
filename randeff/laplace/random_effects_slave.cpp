// The slave's side of a parallel run of a random-effects model: it follows
// the master's Laplace calculator step by step (split_calls.hpp), through
// every phase and analysis, and ends only on the master's stop command. The
// minimiser's return codes that reach it announce nothing of its own, so it
// takes them and waits on.
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/minimizer_options.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/random_effects_values.hpp"
#include "laplace/split_calls.hpp"
#include "parallel/message_transport.hpp"
#include "parallel/parallel_messages.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

bool calculator_command(int code) {
  return code == random_effects_set_up || code == random_effects_evaluation ||
         code == random_effects_blocks;
}

// The master's phase, with the random effects inactive as in every step of
// the calculator; false when the parameter counts differ (the run ends).
bool take_calculator_state(const master_command& c) {
  take_master_state(c);
  initial_params::set_inactive_random_effects();
  return master_parameter_count_matches(c, initial_params::nvarcalc());
}

void receive_values(dvector& v) {
  const int n = v.indexmax() - v.indexmin() + 1;
  if (n > 0) installed_message_transport()->receive(0, message_tag::point, &v(v.indexmin()), n);
}

// The calculator at the master's point; its value and gradient are the
// master's, which has the sums.
void follow_evaluation(function_minimizer& model, const master_command& c) {
  laplace_approximation_calculator& calc = *model.lapprox;
  dvector x(1, c.nvar);
  dvector u(1, calc.num_random_effects);
  receive_values(x);
  receive_values(u);
  if (!calculator_splits(calc)) return;
  set_random_effects(u);
  double f = 0.0;
  calc(x, f, &model);
}

}  // namespace

void function_minimizer::function_evaluation_block_pvm_slave_random_effects() {
  // The calculator's progress lines are the master's to print.
  std::streambuf* const kept_output = std::cout.rdbuf(nullptr);
  read_laplace_calculator_options();
  for (;;) {
    const master_command c = get_command_from_master();
    if (c.code == stop_slaves) break;
    if (!calculator_command(c.code)) continue;
    if (!take_calculator_state(c)) break;
    if (c.code == random_effects_set_up) {
      build_laplace_calculator(c.nvar);
      continue;
    }
    if (lapprox == nullptr) {
      ad_fatal("Error -- a slave was asked to follow a Laplace calculator it has not set up\n", 1);
      break;
    }
    if (c.code == random_effects_blocks) {
      lapprox->separable_pass(separable_pass_code::hessian_blocks, this);
    } else {
      follow_evaluation(*this, c);
    }
  }
  std::cout.rdbuf(kept_output);
}
