// The mode of the objective over the random effects at the fixed effects the
// model holds. The block search runs one small quasi-Newton minimiser per
// separable call on that call's random effects; one evaluation of the whole
// objective per sweep serves all of them, through the calls' contributions
// and the rows of the gradient. Its stopping rule (largest gradient component
// 1e-4) is far too loose for the Laplace gradient, which assumes a zero
// gradient at the mode, so Newton steps on every block follow. Where one
// Newton step from the last mode finds the new one (an objective quadratic
// in the random effects), the sweeps are left out.
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

#include "arith/dvector_arithmetic.hpp"
#include "cmdline/option_match.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/independent_variables.hpp"
#include "engine/reverse_sweep.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/inner_search.hpp"
#include "laplace/random_effects_values.hpp"
#include "laplace/search_counters.hpp"
#include "io/text_array_io.hpp"
#include "minimizers/evaluation_check.hpp"
#include "minimizers/fmm.hpp"
#include "parallel/message_transport.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

double model_gradient(laplace_approximation_calculator& c, function_minimizer* m, dvector& g) {
  double f = 0.0;
  c.evaluate_function(f, c.uhat, g, m);
  const dvector slopes = random_effects_slopes(c.uhat);
  double largest = 0.0;
  for (int i = 1; i <= c.num_random_effects; ++i) {
    g(i) /= slopes(i);
    const double size = std::fabs(g(i));
    largest = std::isfinite(size) ? std::fmax(largest, size) : std::numeric_limits<double>::infinity();
  }
  return largest;
}

bool inner_dump_option() { return option_match(ad_comm::argc, ad_comm::argv, "-inner_dump") > -1; }

namespace {

// With -inner_dump each sweep's gradient over the random effects goes to
// "temp1.dat" in the working directory (rewritten every sweep): the count,
// a blank and the gradient; only the master of a parallel run writes it.
bool dump_requested() { return inner_dump_option() && parallel_rank() == 0; }

// The Newton steps stop at newton_gradient_tolerance, when a step near the
// mode fails to halve the largest component (the rounding floor has been
// reached), or after the calculator's max_newton_steps steps. A step that
// leaves a larger component is halved, at most max_step_cuts times, before
// the search keeps the point it started from.
constexpr int max_step_cuts = 10;
// The block search's convergence test and its per-block evaluation limit.
constexpr double block_gradient_tolerance = 1e-4;
constexpr int block_maxfn = 100;

void dump_gradient(const dvector& gu) {
  result_file<std::ofstream> out("temp1.dat");
  out << gu.indexmax() << ' ' << std::setprecision(15) << gu << '\n';
  out.commit();
}

// One Newton pass at the model's random effects: newton_step gets each
// block's step, and the result is the largest gradient component (infinite
// where a block's Hessian is not positive definite).
double newton_pass(laplace_approximation_calculator& c, function_minimizer* m) {
  c.newton_step.initialize();
  c.max_separable_g = 0.0;
  c.separable_pass(separable_pass_code::newton_step, m);
  return c.max_separable_g;
}

double largest_model_gradient(laplace_approximation_calculator& c, function_minimizer* m) {
  dvector g(1, c.num_random_effects);
  return model_gradient(c, m, g);
}

// Newton steps on every block from c.uhat (see refine_uhat_newton_block_diagonal);
// steps receives the number taken.
double newton_refinement(laplace_approximation_calculator& c, function_minimizer* m, int& steps) {
  double best = std::numeric_limits<double>::infinity();  // largest component at c.uhat
  dvector last_step(1, c.num_random_effects);
  last_step.initialize();
  steps = 0;
  int cuts = 0;
  // A Newton pass costs some twenty first-order evaluations, and after the
  // last step its step is never taken: where a first-order evaluation can
  // say whether a step reached the mode, it does, and the pass runs only
  // when a further step is needed.
  const bool cheap_test = !initial_df1b2params::have_bounded_random_effects;
  double largest = newton_pass(c, m);
  bool have_step = true;  // c.newton_step is the step from c.uhat
  for (;;) {
    if (largest < best) {
      // Near the mode each step at least halves the largest component
      // until rounding stops it.
      const bool at_rounding_floor = best <= mode_gradient_tolerance && largest > 0.5 * best;
      if (largest <= newton_gradient_tolerance || at_rounding_floor || steps >= c.max_newton_steps) {
        return largest;
      }
      if (!have_step) {
        have_step = true;
        // The pass also tests the blocks' Hessians: one that is not positive
        // definite makes the point a worse one.
        const double checked = newton_pass(c, m);
        if (std::isinf(checked)) {
          largest = checked;
          continue;
        }
      }
      best = largest;
      cuts = 0;
      // The separable calls see the random effects' model values, so the
      // step is one of model values: c.uhat, the minimiser's variables, moves
      // by it over each model value's slope (1 unless bounded or scaled).
      // A bounded effect held at its bound has slope 0: no finite move of
      // its variable follows the step, so it stays where it is.
      const dvector slopes = random_effects_slopes(c.uhat);
      for (int i = 1; i <= c.num_random_effects; ++i) {
        last_step(i) = slopes(i) != 0.0 ? c.newton_step(i) / slopes(i) : 0.0;
      }
      ++steps;
      c.uhat += last_step;
    } else {
      // Worse, or no step to take: the last step halved, and after
      // max_step_cuts halvings (or at the rounding floor) its start kept.
      if (steps == 0) return best;
      if (cuts == max_step_cuts || best <= mode_gradient_tolerance) {
        c.uhat -= last_step;
        set_random_effects(c.uhat);
        return best;
      }
      last_step *= 0.5;
      c.uhat -= last_step;
      ++cuts;
    }
    set_random_effects(c.uhat);
    have_step = !cheap_test;
    largest = cheap_test ? largest_model_gradient(c, m) : newton_pass(c, m);
  }
}

}  // namespace

dvector laplace_approximation_calculator::get_uhat_quasi_newton_block_diagonal(
    const dvector&, function_minimizer* m) {
  const int calls = num_separable_calls;
  const imatrix& lists = *separable_re_lists;
  std::vector<std::unique_ptr<fmm>> block(static_cast<std::size_t>(calls + 1));
  std::vector<std::unique_ptr<independent_variables>> X(static_cast<std::size_t>(calls + 1));
  std::vector<std::unique_ptr<dvector>> G(static_cast<std::size_t>(calls + 1));
  dvector fv(1, calls);
  dvector gm(1, calls);
  ivector converged(1, calls);
  fv.initialize();
  gm.initialize();
  converged.initialize();
  for (int i = 1; i <= calls; ++i) {
    const int ni = lists(i).indexmax();
    if (ni <= 0) continue;
    auto& b = block[static_cast<std::size_t>(i)];
    b = std::make_unique<fmm>(ni);
    b->iprint = 0;
    b->crit = inner_crit;
    b->maxfn = block_maxfn;
    clear_search_counters(*b);
    b->gmax = 1e100;
    X[static_cast<std::size_t>(i)] = std::make_unique<independent_variables>(1, ni);
    G[static_cast<std::size_t>(i)] = std::make_unique<dvector>(1, ni);
    G[static_cast<std::size_t>(i)]->initialize();
  }
  dvector gu(1, num_random_effects);
  dvector ubest(1, num_random_effects);
  dvector u = current_random_effects(num_random_effects);
  if (zero_start_flag) u.initialize();
  clear_search_counters(inner_fmm);
  ubest = u;
  double fbest_total = 1e100;
  const bool dump = dump_requested();

  for (int pass = 1; pass <= 2; ++pass) {
    for (int i = 1; i <= calls; ++i) {
      if (!block[static_cast<std::size_t>(i)]) continue;
      independent_variables& xi = *X[static_cast<std::size_t>(i)];
      for (int j = 1; j <= xi.indexmax(); ++j) xi(j) = u(lists(i, j));
    }
    inner_fmm.dfn = 0.01;
    bool first_sweep = true;
    bool all_converged = false;
    while (!all_converged) {
      all_converged = !first_sweep;
      for (int i = 1; i <= calls; ++i) {
        fmm* b = block[static_cast<std::size_t>(i)].get();
        if (b == nullptr || converged(i)) continue;
        b->fmin(fv(i), *X[static_cast<std::size_t>(i)], *G[static_cast<std::size_t>(i)]);
        gm(i) = std::fabs(b->gmax);
        if (!first_sweep) {
          if (gm(i) < block_gradient_tolerance || b->ireturn <= 0) {
            converged(i) = 1;
          } else {
            all_converged = false;
          }
        }
      }
      for (int i = 1; i <= calls; ++i) {
        if (!block[static_cast<std::size_t>(i)]) continue;
        const independent_variables& xi = *X[static_cast<std::size_t>(i)];
        for (int j = 1; j <= xi.indexmax(); ++j) u(lists(i, j)) = xi(j);
      }
      double f = 0.0;
      evaluate_function(f, u, gu, m);
      // The start must have a value: the block minimisers would end the run
      // at it, though only this evaluation has failed.
      if (first_sweep && pass == 1 && !is_finite_evaluation(f, &gu(1), num_random_effects)) {
        block_evaluation_failed = 1;
        return u;
      }
      for (int i = 1; i <= calls; ++i) {
        if (!block[static_cast<std::size_t>(i)]) continue;
        dvector& gi = *G[static_cast<std::size_t>(i)];
        for (int j = 1; j <= gi.indexmax(); ++j) gi(j) = gu(lists(i, j));
      }
      if (dump) dump_gradient(gu);
      double fsum = 0.0;
      for (int i = 1; i <= calls; ++i) {
        fv(i) = (*separable_function_values)(i);
        if (saddlepointflag == 2) fv(i) = -fv(i);
        fsum += fv(i);
      }
      if (fbest_total > fsum) {
        ubest = u;
        fbest_total = fsum;
      }
      u = ubest;
      first_sweep = false;
    }
    double maxg = 0.0;
    for (int i = 1; i <= calls; ++i) maxg = std::fmax(maxg, gm(i));
    std::cout << " inner maxg = " << maxg << std::endl;
    if (maxg < block_gradient_tolerance) break;
  }

  inner_fmm.ireturn = 0;
  inner_fmm.fbest = fbest_total;
  evaluate_function_no_derivatives(u, m);
  return u;
}

double laplace_approximation_calculator::refine_uhat_newton_block_diagonal(function_minimizer* m) {
  int steps = 0;
  const double largest = newton_refinement(*this, m, steps);
  if (newton_from_mode_flag == 0 && largest <= mode_gradient_tolerance) newton_from_mode_flag = 1;
  return largest;
}

bool laplace_approximation_calculator::newton_from_previous_mode(function_minimizer* m) {
  // The quasi-Newton search keeps its own start from zero, its dump and its
  // treatment of bounded effects.
  if (newton_from_mode_flag != 1 || ADqd_flag || zero_start_flag || inner_dump_option() ||
      initial_df1b2params::have_bounded_random_effects) {
    return false;
  }
  const dvector start = current_random_effects(num_random_effects);
  uhat = start;
  int steps = 0;
  // A NaN or infinite largest component is no mode either.
  const bool found = newton_refinement(*this, m, steps) <= mode_gradient_tolerance;
  if (!found || steps > 1) newton_from_mode_flag = -1;
  if (found) return true;
  uhat = start;
  set_random_effects(start);
  return false;
}
