// The slave's side of a parallel run: it waits for the master's commands and
// evaluates its part of every evaluation the master makes, in every phase
// and analysis, taking the master's phase and analysis flags with each
// point, and ends only on the master's stop command. A block's return codes
// that reach it announce evaluations that come with their own point, so it
// takes them and waits on.
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "parallel/parallel_messages.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"

namespace {

// The slave's part at the master's point: its objective alone, since the
// master counts the bound penalties once.
void evaluate_part(function_minimizer& model, const master_command& c) {
  take_master_state(c);
  const int nvar = initial_params::nvarcalc();
  if (!master_parameter_count_matches(c, nvar)) return;
  const bool with_derivatives = c.code == evaluate_with_derivatives;
  independent_variables x(1, nvar);
  receive_point(c, x);
  if (with_derivatives) {
    gradient_structure::set_YES_DERIVATIVES();
    reset_gradient_stack();
  } else {
    gradient_structure::set_NO_DERIVATIVES();
  }
  {
    const dvar_vector xv(x);
    if (with_derivatives) record_point_adjoints_to_master(xv);
    initial_params::reset(xv);
    objective_function_value& objective = *objective_function_value::pobjfun;
    objective = 0.0;
    model.userfunction();
    if (with_derivatives) send_int_to_master(1);
    send_part_to_master(objective, with_derivatives);
  }
  if (with_derivatives) slave_gradcalc();
  gradient_structure::set_NO_DERIVATIVES();
}

}  // namespace

void function_minimizer::function_evaluation_block_pvm_slave() {
  for (;;) {
    const master_command c = get_command_from_master();
    if (c.code == stop_slaves) return;
    if (c.code == evaluate_with_derivatives || c.code == evaluate_without_derivatives) {
      evaluate_part(*this, c);
    }
  }
}
