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
//
// The last evaluation only confirms a step that reached the mode. Where the
// Laplace pass, which follows at the mode anyway, can be tried instead (it
// measures the same gradient), a step whose expected gradient lies well
// inside the tolerance goes to it straight away; the pass measures the
// random effects the step moved, the others were at their mode before it.
// A pass that finds no mode there is a miss (a gradient at the rounding
// floor of the tolerance, say): its results do not count, its blocks (this
// point's own) carry the search on, and the search tries no second pass.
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

// How far inside the tolerance a step's expected gradient must lie for the
// pass to be tried in place of the evaluation: the expectation takes the
// third derivatives at the last mode.
constexpr double trial_margin = 0.1;
// A pass tried in vain costs about as many first-order evaluations as this
// (it records every call on the second-order tape and replays it three
// times): passes are tried while the misses have cost no more than the hits
// saved, and one miss more.
constexpr int evaluations_a_pass_costs = 10;

bool may_try_a_pass(const laplace_approximation_calculator& calc) {
  return calc.trial_pass_misses * evaluations_a_pass_costs <= calc.trial_pass_hits + evaluations_a_pass_costs;
}

}  // namespace

bool laplace_approximation_calculator::secant_search_from_last_mode(function_minimizer* m,
                                                                    const std::function<bool()>& trial_pass) {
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
  double no_expectation = 0.0;
  combine_secant_step(*this, s, incomplete, no_expectation);
  if (incomplete != 0) return false;
  const int n = num_random_effects;
  const dvector start = current_random_effects(n);
  uhat = start;
  double best = std::numeric_limits<double>::infinity();
  dvector g(1, n);
  dvector last_g(1, n);
  dvector last_s(1, n);
  bool may_try_pass = trial_pass && may_try_a_pass(*this);
  bool blocks_of_a_pass = true;  // no step has updated them yet
  for (int k = 0; k < max_secant_evaluations; ++k) {
    const double largest = model_gradient(*this, m, g);
    if (!(largest < best)) break;
    best = largest;
    if (largest <= newton_gradient_tolerance) return true;
    if (!blocks_of_a_pass) mode_hessians->update(s, g - last_g);
    blocks_of_a_pass = false;
    last_s = s;
    double failed = mode_hessians->step(g, newton_gradient_tolerance, s) ? 0 : 1;
    double expected = may_try_pass && failed == 0 ? mode_hessians->expected_gradient_after(s, last_s)
                                                  : std::numeric_limits<double>::infinity();
    combine_secant_step(*this, s, failed, expected);
    if (failed != 0) break;
    last_g = g;
    // The model values move by the step, uhat by it over their slopes (1
    // unless scaled).
    const dvector slopes = random_effects_slopes(uhat);
    for (int i = 1; i <= n; ++i) uhat(i) += s(i) / slopes(i);
    set_random_effects(uhat);
    if (expected <= trial_margin * newton_gradient_tolerance) {
      trial_step = &s;
      const bool hit = trial_pass();
      trial_step = nullptr;
      if (hit) {
        ++trial_pass_hits;
        return true;
      }
      ++trial_pass_misses;
      may_try_pass = false;
      // A pass that met a block that is not positive definite kept no block
      // for it: the ordinary search takes over.
      const bool pass_failed = block_evaluation_failed != 0;
      block_evaluation_failed = 0;
      if (pass_failed) break;
      blocks_of_a_pass = true;
    }
  }
  uhat = start;
  set_random_effects(start);
  return false;
}
