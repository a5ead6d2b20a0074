// The pieces every importance-sampling estimate uses (see the header).
#include "laplace/importance_sampling_parts.hpp"

#include <cmath>
#include <iostream>

#include "arith/dvar_vector_arithmetic.hpp"
#include "arith/dvar_vector_functions.hpp"
#include "arith/dvar_vector_reductions.hpp"
#include "arith/dvector_reductions.hpp"
#include "fvar.hpp"
#include "arith/sort.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "io/text_array_io.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

// Call order matters: the second call adds the random effects to the state the first one sets.
// full_estimate holds this scope as its first member, so both calls run before its other members
// are built.
all_parameters_scope::all_parameters_scope() {
  initial_params::set_inactive_only_random_effects();
  initial_params::set_active_random_effects();
}

// Sets a fixed state instead of restoring the one found at construction, so an inner scope's end
// would also switch off the random effects for an outer one.
all_parameters_scope::~all_parameters_scope() { initial_params::set_inactive_only_random_effects(); }

void require_unbounded_random_effects() {
  if (initial_df1b2params::have_bounded_random_effects) {
    std::cerr << "can't do importance sampling with bounded random effects at present\n";
    ad_exit(1);
  }
}

namespace {

// The type of p decides whether the parameters are set from recorded variables or plain numbers.
// The result refers to the one global objective, which the next evaluation overwrites, so callers
// must use it before evaluating another sample.
template <class P>
const prevariable& run_at(function_minimizer* pmin, const P& p) {
  { dvariable penalty = initial_params::reset(p); }
  *objective_function_value::pobjfun = 0.0;
  pmin->userfunction();
  return *objective_function_value::pobjfun;
}

}  // namespace

const prevariable& objective_at_sample(function_minimizer* pmin, const dvar_vector& p) {
  return run_at(pmin, p);
}

const prevariable& objective_at_sample(function_minimizer* pmin, const dvector& p) {
  return run_at(pmin, p);
}

double half_squared_norm(const dvector& eps) {
  double s = 0.0;
  for (int i = eps.indexmin(); i <= eps.indexmax(); ++i) s += eps(i) * eps(i);
  return 0.5 * s;
}

// The calculator owns both arrays; each call frees the previous pair, so pointers kept from an
// earlier estimate dangle.
void keep_sample_values(laplace_approximation_calculator& calc, const dvector& s) {
  delete calc.importance_sampling_values;
  delete calc.importance_sampling_weights;
  calc.importance_sampling_values = new dvector(s.indexmin(), s.indexmax());
  calc.importance_sampling_weights = new dvector(s.indexmin(), s.indexmax());
  dvector& values = *calc.importance_sampling_values;
  dvector& weights = *calc.importance_sampling_weights;
  const double m = min(s);
  double total = 0.0;
  for (int k = s.indexmin(); k <= s.indexmax(); ++k) {
    values(k) = s(k);
    // For s = (10, 12) the terms are 1 and 0.135, giving weights of about 0.881 and 0.119.
    weights(k) = std::exp(m - s(k));
    total += weights(k);
  }
  for (int k = s.indexmin(); k <= s.indexmax(); ++k) weights(k) /= total;
}

void print_importance_sampling_weights(const dvector& s) {
  const double m = min(s);
  dvector w(s.indexmin(), s.indexmax());
  for (int k = s.indexmin(); k <= s.indexmax(); ++k) w(k) = std::exp(s(k) - m);
  std::cout << "The unsorted normalized importance samplng weights are " << '\n' << w << '\n';
  std::cout << "The sorted normalized importance samplng weights are " << '\n' << sort(w) << '\n';
  ad_exit(1);
}

dvariable log_mean_exp_of_negated(const dvar_vector& s) {
  // The shift is a constant: the value does not depend on it, so neither
  // does the derivative.
  const double m = min(value(s));
  const int n = s.indexmax() - s.indexmin() + 1;
  // For s = (1000, 1002), exp(-s) would underflow to zero; shifted, the mean is 0.568 and the
  // result about -1000.566.
  return log(sum(exp(m - s)) / static_cast<double>(n)) - m;
}
