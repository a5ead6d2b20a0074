// Random-effects paths not built: the variance components of a banded model
// (and, through not_available, the paths named where they are met).
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "laplace/not_available_yet.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

void not_available(const char* what) {
  std::cerr << what << " is not available yet\n";
  ad_exit(1);
}

// Reached when a model sets laplace_approximation_calculator::
// variance_components_vector; nothing says yet what the terms are.
void laplace_approximation_calculator::get_hessian_components_banded_lme(function_minimizer*) {
  not_available("The variance components of a banded random-effects model");
}
