// Random-effects paths that later steps of this library build: the banded and
// full Hessian structures, the likelihood profile of a random-effects model
// and the shifted-Hessian step.
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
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

void function_minimizer::prof_minimize_re(int, double, double, const double&, int, double,
                                          const double&, const double&) {
  not_available("The likelihood profile of a random-effects model");
}

void function_minimizer::trust_region_update(int, int, independent_variables&, const dvector&,
                                             const double&) {
  not_available("The shifted-Hessian step of a random-effects model");
}
