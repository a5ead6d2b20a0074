// The search for a block-diagonal mode from the last one by first-order
// evaluations alone. Between evaluations of a fit the fixed effects move a
// little, so the mode and its Hessian blocks do too: a step with the last
// mode's blocks comes close to the new mode, and each block, corrected by the
// change of its gradient along its step, converges faster than linearly (in
// one step more for an objective quadratic in the random effects). An
// evaluation costs a small part of a Newton pass, which records every call on
// the second-order tape. The search ends as the Newton steps do, at
// newton_gradient_tolerance; when it does not get there (the blocks too far
// from the new ones, a gradient that stops falling at the rounding floor),
// the random effects go back to where it started and the ordinary search
// runs as it would have.
#include <cmath>
#include <limits>

#include "arith/dvector_arithmetic.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "laplace/inner_search.hpp"
#include "laplace/mode_block_hessians.hpp"
#include "laplace/random_effects_values.hpp"
#include "laplace/split_calls.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// Evaluations a search takes at most: each step gains some digits, and one
// that has not got there by then is better left to Newton steps.
constexpr int max_secant_evaluations = 12;

}  // namespace

bool laplace_approximation_calculator::secant_search_from_last_mode(function_minimizer* m) {
  // The quasi-Newton search keeps its own start, its dump and its treatment
  // of bounded effects (whose model values move by slopes that change).
  if (mode_hessians == nullptr || ADqd_flag || zero_start_flag || inner_dump_option() ||
      initial_df1b2params::have_bounded_random_effects) {
    return false;
  }
  // In a parallel run each process keeps its own calls' blocks and steps
  // their random effects; the steps are combined, and so is every decision,
  // which the processes must take alike.
  double incomplete =
      mode_hessians->complete(calls_of_this_process(*this, num_separable_calls), num_random_effects) ? 0 : 1;
  dvector s(1, num_random_effects);  // the last step, in model values
  s.initialize();
  combine_secant_step(*this, s, incomplete);
  if (incomplete != 0) return false;
  const int n = num_random_effects;
  const dvector start = current_random_effects(n);
  uhat = start;
  double best = std::numeric_limits<double>::infinity();
  dvector g(1, n);
  dvector last_g(1, n);
  for (int k = 0; k < max_secant_evaluations; ++k) {
    const double largest = model_gradient(*this, m, g);
    if (!(largest < best)) break;
    best = largest;
    if (largest <= newton_gradient_tolerance) return true;
    if (k > 0) mode_hessians->update(s, g - last_g);
    double failed = mode_hessians->step(g, newton_gradient_tolerance, s) ? 0 : 1;
    combine_secant_step(*this, s, failed);
    if (failed != 0) break;
    last_g = g;
    // The model values move by the step, uhat by it over their slopes (1
    // unless scaled).
    const dvector slopes = random_effects_slopes(uhat);
    for (int i = 1; i <= n; ++i) uhat(i) += s(i) / slopes(i);
    set_random_effects(uhat);
  }
  uhat = start;
  set_random_effects(start);
  return false;
}
