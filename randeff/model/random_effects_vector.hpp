// The random effects of a model: a vector parameter that is never estimated
// by the outer minimiser. Declaring one makes the model a random-effects
// model (function_minimizer::random_effects_flag); the phase loop then makes
// it inactive and minimises the Laplace approximation of the marginal
// likelihood over the fixed effects, while the Laplace calculator finds the
// random effects' mode at every evaluation. Its elements are unbounded.
#pragma once

#include "parameters/param_init_vector.hpp"

// What makes a parameter class random effects for the Laplace calculator,
// which numbers their elements after the fixed effects: a class derived
// from a parameter class and from this one (the parameter's activity
// switches must then keep it out of the outer minimisation, as below).
class random_effects_parameter {
 public:
  // Installs the library's entry points, through which the framework then
  // reaches the Laplace calculator.
  random_effects_parameter();
  virtual ~random_effects_parameter() = default;
};

class random_effects_vector : public param_init_vector, public random_effects_parameter {
 public:
  random_effects_vector() = default;

  // Elements lb..ub, named, from the phase given (1 when omitted), read from
  // the initial-value file like any vector parameter.
  void allocate(int lb, int ub, int phase, const char* name);
  void allocate(int lb, int ub, const char* name);

  // Inactive while the fixed effects are estimated; active (from its own
  // phase) when everything or only the random effects are.
  void set_random_effects_active() override { phase_start = phase_save; }
  void set_random_effects_inactive() override { phase_start = -1; }
  void set_only_random_effects_active() override { phase_start = phase_save; }
  void set_only_random_effects_inactive() override { phase_start = -1; }
};
