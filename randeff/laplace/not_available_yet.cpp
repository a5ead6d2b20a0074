// Random-effects paths that later steps of this library build: the banded and
// full Hessian structures and the variance components of a banded model.
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "laplace/not_available_yet.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

void not_available(const char* what) {
  std::cerr << what << " is not available yet\n";
  ad_exit(1);
}

void laplace_approximation_calculator::do_separable_stuff_newton_raphson_banded(df1b2variable&) {
  not_available("The Newton step of a banded or full random-effects Hessian");
}

void laplace_approximation_calculator::do_separable_stuff_laplace_approximation_banded(
    df1b2variable&) {
  not_available("The Laplace approximation with a banded or full random-effects Hessian");
}

// Reached when a model sets laplace_approximation_calculator::
// variance_components_vector; nothing says yet what the terms are.
void laplace_approximation_calculator::get_hessian_components_banded_lme(function_minimizer*) {
  not_available("The variance components of a banded random-effects model");
}
