// Random-effects paths that later steps of this library build: the
// likelihood profile of a random-effects model and the shifted-Hessian step
// (and, through not_available, the paths named where they are met).
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/not_available_yet.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

void not_available(const char* what) {
  std::cerr << what << " is not available yet\n";
  ad_exit(1);
}

void function_minimizer::prof_minimize_re(int, double, double, const double&, int, double,
                                          const double&, const double&) {
  not_available("The likelihood profile of a random-effects model");
}

void function_minimizer::trust_region_update(int, int, independent_variables&, const dvector&,
                                             const double&) {
  not_available("The shifted-Hessian step of a random-effects model");
}
