// The framework's own entry points, in force until the random-effects library
// installs its table. A program reaches them only without random effects, so
// each does what such a model needs: nothing, since there is no calculator
// and no random effect, and the shifted-Hessian step leaves the point where
// it is.
#include "random_effects/random_effects_entry_points.hpp"

#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// Reached only by a model that declares random effects, which installs the
// library's table first; a program without that library cannot.
void no_laplace_calculator(function_minimizer&, int) {
  ad_fatal("This program was built without random effects\n", 1);
}

dvector no_approximation(laplace_approximation_calculator&, const dvector&, const double&,
                         function_minimizer&) {
  dvector g(1, 1);
  g(1) = 0.0;
  return g;
}

const random_effects_entry_points without_random_effects = {
    no_laplace_calculator,
    no_approximation,
    [](laplace_approximation_calculator*) {},
    [](laplace_approximation_calculator&) {},
    [](function_minimizer&) {},
    [](function_minimizer&) {},
    [](function_minimizer&, int, double, double, const double&, int, double, const double&,
       const double&) {},
    [](function_minimizer&, int, int, independent_variables&, const dvector&, const double&) {},
};

const random_effects_entry_points* entries_in_force = &without_random_effects;

}  // namespace

const random_effects_entry_points& random_effects_entries() { return *entries_in_force; }

const random_effects_entry_points& entries_without_random_effects() {
  return without_random_effects;
}

void install_random_effects_entries(const random_effects_entry_points& entries) {
  entries_in_force = &entries;
}
