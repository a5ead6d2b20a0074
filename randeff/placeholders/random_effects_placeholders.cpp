// Placeholder bodies of the random-effects operations that the framework calls
// on paths taken only in a model with random effects. A model without random
// effects (the example program among them) links this library in place of the
// random-effects library so that those calls resolve; every body does nothing
// or returns a neutral value. Such a model never creates a Laplace calculator.
#include "containers/dvector.hpp"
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

// The profile point of a random-effects model; the profile run calls it only
// when the model has random effects.
void function_minimizer::prof_minimize_re(int, double, double, const double&, int, double,
                                          const double&, const double&) {}

// Reached when the Hessian analysis has found negative eigenvalues; without
// random effects there is nothing to shift, so the phase goes on unchanged.
void function_minimizer::trust_region_update(int, int, independent_variables&, const dvector&,
                                             const double&) {}

// The members sized by the fixed and random counts are built at those sizes
// (the two minimiser objects among them); everything else starts empty.
laplace_approximation_calculator::laplace_approximation_calculator(int nfixed, int nrandom, int,
                                                                   int, function_minimizer* m)
    : zero_start_flag(0),
      importance_sampling_values(nullptr),
      importance_sampling_weights(nullptr),
      is_diagnostics_flag(0),
      calling_set(nullptr),
      num_separable_calls(0),
      separable_call_number(0),
      local_re_counts(nullptr),
      local_fe_counts(nullptr),
      is_mixture_flag(0),
      gauss_hermite_points(0),
      in_gauss_hermite(0),
      gh_dimension(0),
      separable_function_values(nullptr),
      gh(nullptr),
      separable_is_values(nullptr),
      block_diagonal_hessian(nullptr),
      block_diagonal_work(nullptr),
      block_diagonal_ch(nullptr),
      block_diagonal_dux(nullptr),
      block_diagonal_re_list(nullptr),
      block_diagonal_fe_list(nullptr),
      block_diagonal_hessian_adjoint(nullptr),
      block_diagonal_vhessian(nullptr),
      banded_x_adjoint(1, nfixed),
      inner_crit(0.0),
      max_separable_g(0.0),
      detection_done_flag(0),
      newton_debug_flag(0),
      pmin(m),
      block_diagonal_flag(0),
      bandwidth(0),
      num_fixed_effects(nfixed),
      num_random_effects(nrandom),
      max_newton_steps(0),
      num_importance_samples(0),
      hesstype(0),
      nr_state_flag(0),
      is_funnel_groups(0),
      banded_hessian(nullptr),
      banded_hessian_adjoint(nullptr),
      sparse_position(nullptr),
      sparse_count(0),
      sparse_adjoint_count(0),
      sparse_hessian(nullptr),
      sparse_hessian_adjoint(nullptr),
      inner_fmm(nrandom),
      outer_fmm(nfixed),
      laplace_gradient(1, nfixed),
      is_gradient(1, nfixed),
      banded_u_adjoint(1, nrandom),
      uhat(1, nrandom),
      xu_input(nullptr),
      xu_output(nullptr),
      newton_step(1, nrandom),
      separable_re_lists(nullptr),
      num_separable_values(0),
      separable_call_level(0),
      is_sample_number(0),
      calculation_stage(0),
      dependent_pass_flag(0) {}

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
