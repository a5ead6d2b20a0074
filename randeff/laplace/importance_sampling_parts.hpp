// What the importance-sampling estimates share: the parameters all active
// while they work, the model evaluated at one sample, the check that the
// random effects are unbounded, the per-sample values and weights the
// diagnostics read, and the weight printout of -pis.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

class function_minimizer;
class laplace_approximation_calculator;

// 1/2 log 2 pi.
inline constexpr double half_log_two_pi = 0.9189385332046724;

// Fixed and random effects active for the scope's life, in that order in the
// flat vector; afterwards the random effects inactive again.
class all_parameters_scope {
 public:
  all_parameters_scope();
  ~all_parameters_scope();
  all_parameters_scope(const all_parameters_scope&) = delete;
  all_parameters_scope& operator=(const all_parameters_scope&) = delete;
};

// Stops the run when the model has bounded random effects, which these
// estimates do not transform.
void require_unbounded_random_effects();

// The model's parameters set from p (fixed effects, then random effects; the
// bound penalty is no part of the estimate) and its objective evaluated;
// returns the objective's variable. Recorded when recording is on.
const prevariable& objective_at_sample(function_minimizer* pmin, const dvar_vector& p);
const prevariable& objective_at_sample(function_minimizer* pmin, const dvector& p);

// |eps|^2 / 2.
double half_squared_norm(const dvector& eps);

// The calculator's importance_sampling_values = s (one value per sample,
// objective less |eps|^2 / 2) and importance_sampling_weights = the
// normalised weights exp(min s - s) / sum exp(min s - s).
void keep_sample_values(laplace_approximation_calculator& calc, const dvector& s);

// With -pis: the weights exp(s - min s), unsorted and sorted, on standard
// output, then the run ends.
void print_importance_sampling_weights(const dvector& s);

// log(mean(exp(-s))), computed as log(mean(exp(m - s))) - m with m = min s,
// which keeps the exponentials in range; recorded.
dvariable log_mean_exp_of_negated(const dvar_vector& s);
