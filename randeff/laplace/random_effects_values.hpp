// The model's random effects as the inner optimisation reads and sets them:
// the registry's flat vector with only the random effects active.
#pragma once

#include "containers/dvector.hpp"
#include "engine/gradient_structure.hpp"
#include "laplace/random_effects_scope.hpp"
#include "parameters/initial_params.hpp"

// The random effects the model holds now (1..n).
inline dvector current_random_effects(int n) {
  random_effects_scope only_random_effects;
  dvector u(1, n);
  initial_params::xinit(u);
  return u;
}

// Sets the model's random effects to u, recording nothing.
inline void set_random_effects(const dvector& u) {
  random_effects_scope only_random_effects;
  const int recording_was_off = gradient_structure::no_derivatives;
  gradient_structure::set_NO_DERIVATIVES();
  initial_params::reset(u);
  if (!recording_was_off) gradient_structure::set_YES_DERIVATIVES();
}
