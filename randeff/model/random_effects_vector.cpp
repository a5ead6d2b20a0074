// Random-effects vectors, and the linear solve against them.
#include "model/random_effects_vector.hpp"

#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "linalg/dvar_linear_solve.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/random_effects_solve.hpp"

namespace {

// The engine's default room, kept beyond the parameters as a model without
// random effects has it (a -gh run of many groups, whose Hessian blocks'
// entries are independent variables too, may still need -mno).
constexpr unsigned int default_independent_variable_room = 500;

}  // namespace

void random_effects_vector::allocate(int lb, int ub, int phase, const char* name) {
  param_init_vector::allocate(lb, ub, phase, name);
  function_minimizer::random_effects_flag = 1;
  // The inner optimisation makes every random effect an independent
  // variable, and the engine (made before the parameters) was sized for the
  // default count: the random effects get room on top of it.
  gradient_structure::make_room_for_independent_variables(
      static_cast<unsigned int>(initial_params::nvarcalc_all()) + default_independent_variable_room);
}

void random_effects_vector::allocate(int lb, int ub, const char* name) { allocate(lb, ub, 1, name); }

dvar_vector solve(const named_dvar_matrix& m, const random_effects_vector& u) {
  return solve(static_cast<const dvar_matrix&>(m), static_cast<const dvar_vector&>(u));
}
