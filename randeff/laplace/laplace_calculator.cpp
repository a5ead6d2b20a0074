// The Laplace calculator's life and its evaluation operator. At fixed
// effects x the operator sets the model's fixed effects (with their bound
// penalty), finds the mode uhat of the objective g over the random effects
// of a block-diagonal Hessian (block quasi-Newton search, then Newton steps
// on every block, or Newton steps alone from the last mode where one step
// solved the last search) and makes the estimate of the random-effects
// integral (random_effects_estimate.cpp: the Laplace approximation
//
//   L(x) = g(x, uhat) + 1/2 log det H - (n_u / 2) log 2 pi,  H = d2g/du2 at uhat,
//
// importance sampling or Gauss-Hermite quadrature), with its gradient. The
// value is returned in f, the gradient with respect to x as the result.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <vector>

#include "arith/dvector_arithmetic.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "containers/compressed_triplet.hpp"
#include "containers/d3_array.hpp"
#include "containers/dvar3_array.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/independent_variables.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/funnel_init_var.hpp"
#include "laplace/random_effects_estimate.hpp"
#include "laplace/inner_search.hpp"
#include "laplace/kept_variable_values.hpp"
#include "laplace/mode_block_hessians.hpp"
#include "laplace/random_effects_scope.hpp"
#include "laplace/random_effects_values.hpp"
#include "laplace/separable_block_room.hpp"
#include "laplace/split_calls.hpp"
#include "minimizers/evaluation_check.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

template <class T>
void free_owned(T*& p) {
  delete p;
  p = nullptr;
}

// v(1..n) and back.
std::vector<double> values_of(const dvector& v) {
  std::vector<double> r;
  r.reserve(static_cast<std::size_t>(std::max(v.indexmax(), 0)));
  for (int i = 1; i <= v.indexmax(); ++i) r.push_back(v(i));
  return r;
}

dvector dvector_of(const std::vector<double>& v) {
  dvector r(1, static_cast<int>(v.size()));
  for (int i = 1; i <= r.indexmax(); ++i) r(i) = v[static_cast<std::size_t>(i - 1)];
  return r;
}

// An estimate that depends on the fixed effects and the mode alone: the
// Laplace approximation or Gauss-Hermite quadrature of a block-diagonal
// Hessian, without weights or a saddlepoint.
bool repeatable(const laplace_approximation_calculator& calc, const estimate_choice& choice) {
  return choice.layout == hessian_layout::block_diagonal &&
         (choice.method == integral_method::laplace || choice.method == integral_method::gauss_hermite) &&
         laplace_approximation_calculator::saddlepointflag == 0 && calc.pmin->multinomial_weights == nullptr;
}

void remember(laplace_approximation_calculator::evaluation_record& r, const dvector& x, const dvector& u,
              double f, const dvector& g) {
  r.x = values_of(x);
  r.u = values_of(u);
  r.g = values_of(g);
  r.f = f;
  r.valid = true;
}

// Whether an evaluation at x, with the fixed effects set, repeats the last
// one: the same fixed effects and the mode it found in the model, bit for
// bit, which one first-order evaluation confirms (it also leaves the
// model's variables at the mode, as a search ends); the estimate is then
// the last one.
bool repeats_last_evaluation(laplace_approximation_calculator& calc, const dvector& x, function_minimizer* m) {
  const laplace_approximation_calculator::evaluation_record& r = calc.last_evaluation;
  if (!r.valid || values_of(x) != r.x || !repeatable(calc, choice_of(calc))) return false;
  const dvector u = current_random_effects(calc.num_random_effects);
  if (values_of(u) != r.u) return false;
  calc.uhat = u;
  // The evaluation writes the calls' values, which stay those of the pass.
  const std::vector<double> values = values_of(*calc.separable_function_values);
  dvector g(1, calc.num_random_effects);
  const bool at_mode = model_gradient(calc, m, g) <= newton_gradient_tolerance;
  *calc.separable_function_values = dvector_of(values);
  return at_mode;
}

}  // namespace

laplace_approximation_calculator::~laplace_approximation_calculator() {
  if (funnel_init_var::lapprox == this) funnel_init_var::lapprox = nullptr;
  free_owned(mode_hessians);
  free_owned(block_room);
  free_owned(importance_sampling_values);
  free_owned(importance_sampling_weights);
  free_owned(calling_set);
  free_owned(local_re_counts);
  free_owned(local_fe_counts);
  free_owned(separable_function_values);
  free_owned(separable_is_values);
  free_owned(block_diagonal_hessian);
  free_owned(block_diagonal_work);
  free_owned(block_diagonal_ch);
  free_owned(block_diagonal_dux);
  free_owned(block_diagonal_re_list);
  free_owned(block_diagonal_fe_list);
  free_owned(block_diagonal_hessian_adjoint);
  free_owned(block_diagonal_vhessian);
  free_owned(sparse_position);
  free_owned(sparse_hessian);
  free_owned(sparse_hessian_adjoint);
  free_owned(xu_input);
  free_owned(xu_output);
  free_owned(separable_re_lists);
  free_owned(gh);
  free_owned(banded_hessian);
  free_owned(banded_hessian_adjoint);
}

void laplace_approximation_calculator::check_for_need_to_reallocate(int n) {
  if (!variable_call_counts.allocated() || variable_call_counts.indexmax() != n) {
    if (variable_call_counts.allocated()) variable_call_counts.deallocate();
    variable_call_counts.allocate(1, n);
  }
  variable_call_counts.initialize();
}

double laplace_approximation_calculator::evaluate_function(double& f, const dvector& u,
                                                           dvector& g, function_minimizer* m) {
  random_effects_scope only_random_effects;
  kept_variable_values keep_values;
  independent_variables uu(1, num_random_effects);
  for (int i = 1; i <= num_random_effects; ++i) uu(i) = u(i);
  const int recording_was_off = gradient_structure::no_derivatives;
  gradient_structure::set_YES_DERIVATIVES();
  function_minimizer::inner_opt_flag = 1;
  f = objective_and_gradient(*m, uu, g);
  function_minimizer::inner_opt_flag = 0;
  if (recording_was_off) gradient_structure::set_NO_DERIVATIVES();
  if (saddlepointflag != 0) {
    f = -f;
    g = -1.0 * g;
  }
  // A NaN component is the largest: it must not pass for a small gradient.
  double largest = 0.0;
  for (int i = g.indexmin(); i <= g.indexmax(); ++i) {
    if (!(std::fabs(g(i)) <= largest)) largest = std::fabs(g(i));
  }
  return largest;
}

double laplace_approximation_calculator::evaluate_function(double& f, const dvector& u,
                                                           function_minimizer* m) {
  f = evaluate_function_no_derivatives(u, m);
  return f;
}

double laplace_approximation_calculator::evaluate_function_no_derivatives(const dvector& u,
                                                                          function_minimizer* m) {
  random_effects_scope only_random_effects;
  function_minimizer::inner_opt_flag = 1;
  double f = objective_value(*m, u);
  function_minimizer::inner_opt_flag = 0;
  if (saddlepointflag != 0) f = -f;
  return f;
}

// The Newton steps measure the gradient in the random effects' model values.
// A bounded random effect whose mode lies beyond its bound has no stationary
// point in them: its minimum lies at the bound, where the minimiser's
// coordinate of it is stationary, and there the block search ends and the
// Newton steps cannot improve on it. So with bounded random effects a search
// short of a mode in model values stands, as long as every block's Hessian
// was positive definite.
bool laplace_approximation_calculator::block_diagonal_mode_found(double largest) const {
  if (initial_df1b2params::have_bounded_random_effects && !std::isinf(largest)) return true;
  return mode_found(largest);
}

dvector laplace_approximation_calculator::operator()(const dvector& x, const double& f_out,
                                                     function_minimizer* m) {
  double& f = const_cast<double&>(f_out);
  const bool may_repeat = may_repeat_last_evaluation;
  may_repeat_last_evaluation = false;
  kept_variable_values keep_values;
  funnel_init_var::lapprox = this;
  pmin = m;
  const int recording_was_off = gradient_structure::no_derivatives;
  gradient_structure::set_YES_DERIVATIVES();

  // The fixed effects from x, with the bound penalty and its gradient.
  dvector penalty_gradient(1, num_fixed_effects);
  double penalty = 0.0;
  {
    independent_variables xi(1, num_fixed_effects);
    for (int i = 1; i <= num_fixed_effects; ++i) xi(i) = x(i);
    dvariable v = 0.0;
    v = initial_params::reset(dvar_vector(xi));
    penalty = value(v);
    gradcalc(num_fixed_effects, penalty_gradient);
  }
  // The derivative of each fixed effect's model value by its entry of x.
  dvector scale(1, num_fixed_effects);
  initial_params::stddev_scale(scale, x);
  if (may_repeat && repeats_last_evaluation(*this, x, m)) {
    f = last_evaluation.f;
    if (recording_was_off) gradient_structure::set_NO_DERIVATIVES();
    return dvector_of(last_evaluation.g);
  }
  last_evaluation.valid = false;
  announce_laplace_evaluation(*this, x);

  if (!detection_done_flag) {
    if (initial_df1b2params::separable_flag == 0) initial_df1b2params::separable_flag = 1;
    check_hessian_type(m);
    require_available_estimate(*this);
  }
  require_splittable_structure(*this);
  const estimate_choice choice = choice_of(*this);

  // A banded or full Hessian's Newton iteration finds the mode inside the
  // evaluation below; a block-diagonal one's block search runs here.
  const bool shared_effects = choice.layout != hessian_layout::block_diagonal;
  block_evaluation_failed = 0;
  int failed = 0;
  // The gradient by x: laplace_gradient holds the part by the fixed effects'
  // model values; the estimates off the mode add one through the
  // parameters' values alone (x_gradient).
  dvector x_gradient(1, num_fixed_effects);
  x_gradient.initialize();
  const auto estimate = [&] {
    // The block-diagonal Laplace pass keeps the blocks at this mode.
    if (!shared_effects) {
      if (mode_hessians == nullptr) mode_hessians = new mode_block_hessians;
      mode_hessians->begin();
    }
    f = random_effects_estimate(*this, x, x_gradient, m, failed);
  };
  // The block-diagonal Laplace pass measures the gradient by the random
  // effects as the search does, so the search may try it at a step it
  // expects to have reached the mode (weights and a saddlepoint change what
  // the pass's gradient means).
  bool estimated = false;
  std::function<bool()> trial_pass;
  if (!shared_effects && choice.method == integral_method::laplace && saddlepointflag == 0 &&
      m->multinomial_weights == nullptr) {
    trial_pass = [&] {
      estimate();
      estimated = block_evaluation_failed == 0 && max_separable_g <= newton_gradient_tolerance;
      return estimated;
    };
  }
  // Where the block search starts, for the random effects to go back to when
  // it finds no mode or a pass meets values that are not finite (its steps
  // may have left them far away, or not finite).
  const dvector start = shared_effects ? dvector() : current_random_effects(num_random_effects);
  if (!shared_effects && !secant_search_from_last_mode(m, trial_pass) && !newton_from_previous_mode(m)) {
    if (ADqd_flag) {
      uhat = get_uhat_quasi_newton_qd(x, m);
      evaluate_function_no_derivatives(uhat, m);
    } else {
      uhat = get_uhat_quasi_newton_block_diagonal(x, m);
    }
    if (block_evaluation_failed || !block_diagonal_mode_found(refine_uhat_newton_block_diagonal(m))) {
      block_evaluation_failed = 1;
    }
  }

  dvector g(1, num_fixed_effects);
  if (block_evaluation_failed) {
    g.initialize();  // the failure below gives the value and gradient
  } else {
    if (!estimated) estimate();
    for (int i = 1; i <= num_fixed_effects; ++i) g(i) = laplace_gradient(i) * scale(i) + x_gradient(i);
  }
  f += penalty;
  g += penalty_gradient;
  if ((failed || block_evaluation_failed) && mode_hessians != nullptr) mode_hessians->clear();
  if (block_evaluation_failed && !shared_effects) {
    uhat = start;
    set_random_effects(start);
    failed = 1;
  }
  // Not at a mode: a failed evaluation, which a line search backs off from
  // and which ends the run at a point a minimiser must keep.
  if (failed) {
    f = failed_trial_value;
    g = std::numeric_limits<double>::quiet_NaN();
  }
  if (!failed && !shared_effects && repeatable(*this, choice)) remember(last_evaluation, x, uhat, f, g);
  if (recording_was_off) gradient_structure::set_NO_DERIVATIVES();
  return g;
}

void laplace_approximation_calculator::build_up_nested_shape() {}

nested_calls_shape::~nested_calls_shape() {}
