// Random-effects vectors, and the linear solve against them.
#include "model/random_effects_vector.hpp"

#include "estimation/function_minimizer.hpp"
#include "laplace/fit_room.hpp"
#include "linalg/dvar_linear_solve.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/random_effects_solve.hpp"

namespace {

// The engine's default room, kept beyond the parameters as a model without
// random effects has it (each estimate widens it further for what it packs).
constexpr int default_independent_variable_room = 500;

}  // namespace

void random_effects_vector::allocate(int lb, int ub, int phase, const char* name) {
  make_room_for_variables(ub - lb + 1);
  param_init_vector::allocate(lb, ub, phase, name);
  function_minimizer::random_effects_flag = 1;
  // The inner optimisation makes every random effect an independent
  // variable, and the engine (made before the parameters) was sized for the
  // default count: the random effects get room on top of it.
  make_room_for_independent_variables(initial_params::nvarcalc_all() + default_independent_variable_room);
}

void random_effects_vector::allocate(int lb, int ub, const char* name) { allocate(lb, ub, 1, name); }

dvar_vector solve(const named_dvar_matrix& m, const random_effects_vector& u) {
  return solve(static_cast<const dvar_matrix&>(m), static_cast<const dvar_vector&>(u));
}
