// Placeholder bodies of the random-effects operations that the framework calls
// on paths taken only in a model with random effects. A model without random
// effects (the example program among them) links this library in place of the
// random-effects library so that those calls resolve; every body does nothing
// or returns a neutral value. Such a model never creates a Laplace calculator.
#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "estimation/function_minimizer.hpp"
#include "random_effects/init_df1b2vector.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

init_df1b2vector::~init_df1b2vector() {}

nested_calls_shape::~nested_calls_shape() {}

void initial_df1b2params::save_varsptr() {}
void initial_df1b2params::restore_varsptr() {}
void initial_df1b2params::reset_all(const dvector&) {}

void function_minimizer::hess_routine_random_effects() {}

// Reached only in a model that declares random effects, which links the
// random-effects library instead.
void function_minimizer::build_laplace_calculator(int) {
  ad_fatal("This program was built without random effects\n", 1);
}

// The slave's loop of a random-effects model; the run calls it only when the
// model has random effects.
void function_minimizer::function_evaluation_block_pvm_slave_random_effects() {}

// The profile point of a random-effects model; the profile run calls it only
// when the model has random effects.
void function_minimizer::prof_minimize_re(int, double, double, const double&, int, double,
                                          const double&, const double&) {}

// Reached when the Hessian analysis has found negative eigenvalues; without
// random effects there is nothing to shift, so the phase goes on unchanged.
void function_minimizer::trust_region_update(int, int, independent_variables&, const dvector&,
                                             const double&) {}

laplace_approximation_calculator::~laplace_approximation_calculator() {}

dvector laplace_approximation_calculator::operator()(const dvector&, const double&,
                                                     function_minimizer*) {
  dvector g(1, 1);
  g(1) = 0.0;
  return g;
}

void laplace_approximation_calculator::build_up_nested_shape() {}
void laplace_approximation_calculator::check_hessian_type(function_minimizer*) {}
void laplace_approximation_calculator::check_hessian_type2(function_minimizer*) {}
void laplace_approximation_calculator::get_hessian_components_banded_lme(function_minimizer*) {}

// The calculator's switches that the phase loop's options set.
int laplace_approximation_calculator::saddlepointflag = 0;
int laplace_approximation_calculator::sparse_hessian_flag = 0;
int laplace_approximation_calculator::print_importance_sampling_weights_flag = 0;
int ADqd_flag = 0;
