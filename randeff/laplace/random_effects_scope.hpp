// Only the random effects active for the scope's life: the registry's flat
// vector is then the vector u of the inner optimisation. The fixed effects
// keep the values they were last set to, and become active again (the
// random effects inactive) when the scope ends.
#pragma once

#include "parameters/initial_params.hpp"

class random_effects_scope {
 public:
  random_effects_scope() { initial_params::set_active_only_random_effects(); }
  ~random_effects_scope() { initial_params::set_inactive_only_random_effects(); }
  random_effects_scope(const random_effects_scope&) = delete;
  random_effects_scope& operator=(const random_effects_scope&) = delete;
};
