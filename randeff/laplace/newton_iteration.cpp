// The mode of the objective over the random effects when they are shared by
// separable calls (banded or full Hessian): Newton steps with the whole
// Hessian, solved by the safe Cholesky solver (which shifts an indefinite
// Hessian's diagonal until it factors), each followed by a search along the
// step that takes it whole, halves it after success and cuts it after a
// worse value. One iteration serves both structures; only the matrix the
// solver receives differs. An iteration that ends without a mode (the
// Hessian never positive definite, the shift running away, or the gradient
// still large) is reported to the driver through the failure flag, so that
// no Laplace value is formed at a point that is not a mode.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>

#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/inner_search.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
#include "linear_algebra/safe_choleski_solver.hpp"
#include "model/quadratic_prior.hpp"
#include "parameters/initial_params.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// Trials along one Newton step.
constexpr int max_trials = 10;

double cosine(const dvector& a, const dvector& b) { return (a * b) / (norm(a) * norm(b)); }

}  // namespace

// Replaces the Hessian and grad_u (rather than adding to them), so a call
// after a shifted solve starts from the Hessian itself again. The passes
// read the model's random effects: they are set to uhat, whatever was tried
// last.
dvector laplace_approximation_calculator::get_newton_raphson_info_banded(function_minimizer* m) {
  set_random_effects(uhat);
  random_effects_hessian(*this).initialize();
  grad_u.initialize();
  separable_pass(separable_pass_code::newton_step, m);
  if (quadratic_prior::num_quadratic_prior > 0) {
    quadratic_prior::get_M_calculations();
    quadratic_prior::get_cHessian_contribution(hessian, num_fixed_effects);
    quadratic_prior::get_cgradient_contribution(grad_u, num_fixed_effects);
  }
  return grad_u;
}

void laplace_approximation_calculator::do_newton_raphson_state_space(function_minimizer* m,
                                                                     double, int& failed) {
  failed = 0;
  const int nu = num_random_effects;
  const random_effects_hessian H(*this);
  const auto solve_newton = [&](safe_choleski_solver& solver, dvector& g, int& ierr) {
    if (H.sparse()) return solver.solve(*sparse_hessian, g, ierr);
    return H.full() ? solver.solve(hessian, g, ierr) : solver.solve(*banded_hessian, g, ierr);
  };

  where_are_we_flag = 2;
  double fbest = 0.0;
  evaluate_function(fbest, uhat, m);
  where_are_we_flag = 0;
  safe_choleski_solver solver(0.1);
  dvector g(1, nu);
  dvector g2(1, nu);
  double uhat_gmax = 0.0;  // largest gradient component at uhat
  double last_gmax = 0.0;  // that of the last trial
  for (int n = 0;;) {
    newton_step = get_newton_raphson_info_banded(m);
    if (initial_params::mc_phase == 0) std::cout << "Newton raphson " << n << "  ";
    double f = 0.0;
    uhat_gmax = evaluate_function(f, uhat, g, m);
    const double start_gmax = uhat_gmax;
    if (f > fbest) fbest = f;
    if (newton_debug_flag == 1) std::cout << " grad compare " << norm(g - grad_u) << std::endl;
    int ierr = 0;
    dvector step = solve_newton(solver, g, ierr);
    if (ierr) {
      failed = 1;
      break;
    }
    newton_step = step;
    if (newton_debug_flag == 1) std::cout << " angle = " << cosine(step, grad_u) << std::endl;

    int accepted = 0;
    int reduction = 0;
    for (int t = 0; t < max_trials; ++t) {
      const dvector trial = accepted == 0 ? uhat - step : uhat - 0.5 * step;
      double fval = 0.0;
      last_gmax = std::fabs(evaluate_function(fval, trial, g2, m));
      if (newton_debug_flag == 1) {
        std::cout << "  fbest-fval = " << std::setprecision(15) << fbest - fval << std::endl;
      }
      if (fval > fbest && last_gmax > 1e-10) {
        if (last_gmax < 1e-9) {
          reduction = 2;
        } else if (last_gmax < 1e-8) {
          reduction = 1;
        }
        if (newton_debug_flag == 1) {
          std::cout << fval - fbest << " step too large  angle = " << cosine(g2, step) << std::endl;
        }
      }
      if (fval == fbest) std::cout << " no progress  angle = " << cosine(g2, step) << std::endl;
      // Close to the mode a step changes g by less than its rounding, and
      // only the gradient tells whether it went the right way; the Laplace
      // value's log-determinant moves with the mode to first order, so
      // stopping short there leaves noise in the outer objective.
      const bool within_rounding = fval - fbest <= 64.0 * std::numeric_limits<double>::epsilon() *
                                                        std::fmax(1.0, std::fabs(fbest));
      if (fval <= fbest || (within_rounding && last_gmax < 0.5 * uhat_gmax)) {
        uhat = trial;
        fbest = fval;
        uhat_gmax = last_gmax;
        const double c = cosine(g2, step);
        if (newton_debug_flag == 1) std::cout << "inner angle = " << c << std::endl;
        if (c <= 0.4) break;
        ++accepted;
        if (newton_debug_flag == 1) std::cout << accepted << std::endl;
      } else {
        if (accepted > 0) break;
        step /= reduction == 0 ? 100.0 : reduction == 1 ? 10.0 : 5.0;
        reduction = 0;
      }
    }
    ++n;

    // Near the mode each step at least halves the gradient until rounding
    // stops it: a mode whose gradient no longer falls is as good as it gets
    // (a long series seldom reaches 1e-13).
    const bool at_rounding_floor =
        uhat_gmax <= mode_gradient_tolerance && !(uhat_gmax < 0.5 * start_gmax);
    const bool stop = n >= max_newton_steps || last_gmax < 1e-13 || at_rounding_floor;
    if (solver.modified == 1) {
      solver.modified = 0;
      newton_step = get_newton_raphson_info_banded(m);
      if (stop) {
        newton_step = solve_newton(solver, g, ierr);
        if (ierr) {
          failed = 1;
          break;
        }
      }
    }
    if (solver.modified) {
      solver.modified = 0;
      solver.shift_used = 0;
      if (n > 100) {
        std::cerr << "Can't get positive definite Hessian in inner optimization" << std::endl;
        failed = 1;
        break;
      }
    } else if (stop) {
      break;
    }
  }
  set_random_effects(uhat);
  if (!failed && !mode_found(uhat_gmax)) failed = 1;
}
