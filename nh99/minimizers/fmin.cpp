// The full-memory quasi-Newton step fmm::fmin: B = L D L' is updated after
// each accepted step by the BFGS formula (y's <= s'Bs) or the DFP formula,
// each as two rank-one modifications of the factors (Gill, Golub, Murray and
// Saunders 1974); step lengths come from a cubic line search. fmin never
// evaluates the objective: it leaves a point in x and asks for f and g there.
#include "minimizers/fmm.hpp"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "derivatives/derivative_checker.hpp"
#include "engine/exit_hooks.hpp"
#include "minimizers/evaluation_check.hpp"
#include "minimizers/line_search_steps.hpp"
#include "minimizers/progress_table.hpp"
#include "minimizers/quasi_newton_messages.hpp"
#include "program/minimizer_logs.hpp"
#include "program/signal_handlers.hpp"

namespace {

// Set by the interrupt handler; the prompt is printed by fmin when it reads
// the answer, since printing is not safe inside a signal handler.
volatile std::sig_atomic_t prompt_pending = 0;

}  // namespace

int read_interrupt_answer() {
  if (prompt_pending) {
    prompt_pending = 0;
    if (ad_printf) {
      ad_printf("\npress q to quit or c to invoke derivative checker: ");
      std::fflush(stdout);
    }
  }
  const int c = std::getchar();
  return c == EOF ? 0 : std::toupper(c);
}

void onintr(int signal_number) {
  (void)signal_number;
  install_interrupt_handler(exit_handler);
  ctlc_flag = 1;
  prompt_pending = 1;
}

void fmm::fmin(double& f, independent_variables& x, dvector& g) {
  if (log_values_switch) print_values(f, x, g);
  tracing_message(traceflag, "A3");
  tracing_message(traceflag, "A4");
  if (ireturn <= 0) install_interrupt_handler(onintr);
  tracing_message(traceflag, "A5");
  if (ireturn <= 0) {
    start(x, g);
  } else if (ireturn == 1) {
    run_from(first_values(f, x, g), f, x, g);
  } else if (ireturn == 2) {
    run_from(trial_values(f, x, g), f, x, g);
  } else {
    derch(f, x, g, n, ireturn);
  }
}

// Runs the blocks from b on until one hands control back to the caller.
void fmm::run_from(block b, double& f, independent_variables& x, dvector& g) {
  while (b != block::to_caller) {
    switch (b) {
      case block::converge:
        b = converge_test(f, x, g);
        break;
      case block::direction:
        b = new_direction(f, x, g);
        break;
      case block::step:
        b = take_step(f, x, g);
        break;
      case block::finish:
        finish(f, x, g);
        b = block::to_caller;
        break;
      case block::to_caller:
        break;
    }
  }
}

void fmm::save_hessian() {
  if (!hess.disk_save()) return;
  std::cout << "starting hessian save" << std::endl;
  hess.save();
  std::cout << "finished hessian save" << std::endl;
}

void fmm::restore_hessian() {
  if (!hess.disk_save()) return;
  std::cout << "starting hessian restore" << std::endl;
  hess.restore();
  std::cout << "finished hessian restore" << std::endl;
}

// A new minimisation from x: B = I, and the caller evaluates at x.
void fmm::start(independent_variables& x, dvector& g) {
  tracing_message(traceflag, "A6");
  fbest = 1.0e100;
  if (!hess) hess.allocate(n);
  tracing_message(traceflag, "A7");
  work.initialize();
  alpha = 1.0;
  ihflag = 0;
  tracing_message(traceflag, "A8");
  if (!check_minimizer_sizes(n, x, g)) {
    ireturn = -1;
    return;
  }
  tracing_message(traceflag, "A9");
  for (int i = 1; i <= n; ++i) x_trial.elem(i) = x.elem(i);
  tracing_message(traceflag, "A10");
  iter = 0;
  fhist.initialize();
  ihang = 0;
  llog = 1;
  iexit = iexit_before_first_step;
  tracing_message(traceflag, "A11");
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j < i; ++j) hess(i, j) = 0.0;
    hess(i, i) = 1.0;
  }
  tracing_message(traceflag, "A12");
  dmin = 1.0;
  tracing_message(traceflag, "A13");
  for (int i = 1; i <= n; ++i) x_hold.elem(i) = x.elem(i);
  tracing_message(traceflag, "A14");
  ireturn = 1;
  tracing_message(traceflag, "A15");
  save_hessian();
  tracing_message(traceflag, "A16");
}

// f and g are the values at the start point, which must be finite.
fmm::block fmm::first_values(double& f, independent_variables& x, dvector& g) {
  tracing_message(traceflag, "A17");
  if (!require_finite_evaluation(f, &g.elem(1), n, "start point", ifn + 1)) {
    ireturn = -1;
    return block::to_caller;
  }
  if (check_at_ifn == 0) {
    ireturn = 3;
    derch(f, x, g, n, ireturn);
    return block::to_caller;
  }
  restore_hessian();
  tracing_message(traceflag, "A18");
  for (int i = 1; i <= n; ++i) {
    x.elem(i) = x_hold.elem(i);
    g_best.elem(i) = g.elem(i);
  }
  fhist.elem(10) = f;
  tracing_message(traceflag, "A19");
  df = expected_first_decrease(dfn, f);
  tracing_message(traceflag, "A20");
  return block::converge;
}

// f and g are the values at the trial point x_trial.
fmm::block fmm::trial_values(double& f, independent_variables& x, dvector& g) {
  restore_hessian();
  double* const w = work.get_v();  // w[1..n] new gradient, w[n+1..2n] direction
  const double* const s = w + n;   // s[i] is the direction's element i
  return_from_trial(n, x, g, x_hold, g_hold, w);
  f1 = f;
  f = fsave;
  ireturn = -1;
  // A trial point where the objective or its gradient is not finite failed,
  // like one whose objective returned the failure value: it is never the
  // best point, and the search always backs off from it, so every accepted
  // point is finite.
  if (!is_finite_evaluation(f1, w + 1, n)) f1 = failed_trial_value;
  const bool failed = f1 == failed_trial_value;
  // An objective summed from many terms is exact only to some units in its
  // last place, and near a minimum a step's decrease falls below that: a
  // trial no higher than the base beyond it is judged by its gradient, as a
  // lower one is, and may be the best point.
  const double rounding = 16.0 * std::numeric_limits<double>::epsilon() * std::fabs(f);
  if (!failed && f1 <= fbest + rounding) {
    fbest = std::fmin(fbest, f1);
    for (int i = 1; i <= n; ++i) {
      x.elem(i) = x_trial.elem(i);
      g_best.elem(i) = w[i];
    }
  }

  bool checker = false;
  if (!ctlc_flag) {
    if (ifn == check_at_ifn) {
      checker = true;
    } else if (quit_flag) {
      if (quit_flag == 1) quit_flag = 'Q';
      if (quit_flag == 2) quit_flag = 'N';
      return block::finish;
    }
  } else if (ifn == check_at_ifn) {
    checker = true;
  } else {
    const int c = read_interrupt_answer();
    if (c == 'C') {
      checker = true;
    } else if (c == 'Q' || c == 'N') {
      quit_flag = c;
      return block::finish;
    } else {
      quit_flag = 0;
    }
  }
  if (checker) {
    for (int i = 1; i <= n; ++i) x.elem(i) = x_trial.elem(i);
    ireturn = 3;
    derch(f, x, work.sub(1, n), n, ireturn);
    return block::to_caller;
  }

  ++ic;
  if (ic > imax) {
    if (iprint > 0 && ad_printf) {
      ad_printf("  ic > imax  in fminim is answer attained ?\n");
      fmmdisp(x, g, n, scroll_flag, quiet_flag);
    }
    ihflag = 1;
    ihang = 1;
    return block::finish;
  }
  ++ifn;
  gys = 0.0;
  for (int i = 1; i <= n; ++i) gys += w[i] * s[i];

  bool interpolate;
  if (failed || f1 > f + fslack + rounding) {
    interpolate = true;
  } else {
    const double r = std::fabs(gys / gso);
    if (r <= 0.9 || (r <= 0.95 && ic > 4)) {
      accept_step(f, g);
      return block::converge;
    }
    interpolate = !(gys <= 0.0);
  }

  if (interpolate) {
    for (int i = 1; i <= n; ++i) x_trial.elem(i) -= alpha * s[i];
    if (alpha == 0.0) {
      ialph = 1;
      return block::to_caller;
    }
    double z = cubic_step_factor(f, f1, alpha, gs, gys);
    if (!failed) {
      if (z > 10.0) {
        std::cout << "large z" << z << std::endl;
        z = 10.0;
      }
      alpha *= z;
    } else {
      alpha *= 0.001;
    }
    if (alpha == 0.0) {
      ialph = 1;
      if (ad_printf) ad_printf("\nFunction minimizer: Step size  too small -- ialph=1");
      return block::to_caller;
    }
    return block::step;
  }

  // Extrapolation: the trial point becomes the base of the next trial.
  tot += alpha;
  alpha *= extrapolation_factor(gs, gys);
  if (alpha == 0.0) {
    ialph = 1;
    return block::to_caller;
  }
  f = f1;
  gs = gys;
  return block::step;
}

// The step is accepted: B is updated with the step s = alpha d and the
// gradient change y = w - g, so that the new B satisfies B s = y.
void fmm::accept_step(double& f, dvector& g) {
  double* const w = work.get_v();
  double* const u = w + n;  // the direction's storage, now the update vector
  alpha += tot;
  f = f1;
  df -= f1;
  dgs = gys - gso;
  if (dgs + alpha * gso <= 0.0) {
    // BFGS: B + y y'/(y's) - (B s)(B s)'/(s'Bs), with B s = -alpha g.
    for (int i = 1; i <= n; ++i) u[i] = w[i] - g.elem(i);
    update_factors(1.0 / (alpha * dgs));
    for (int i = 1; i <= n; ++i) u[i] = g.elem(i);
    update_factors(1.0 / gso);
  } else {
    // DFP, written as two rank-one terms in the old and the new gradient.
    const double zz = alpha / (dgs - alpha * gso);
    const double z = zz * dgs - 1.0;
    for (int i = 1; i <= n; ++i) u[i] = z * g.elem(i) + w[i];
    update_factors(1.0 / (dgs * dgs * zz));
    for (int i = 1; i <= n; ++i) u[i] = g.elem(i);
    update_factors(-zz);
  }
  for (int i = 1; i <= n; ++i) g.elem(i) = w[i];
}

// L D L' becomes L D L' + scale u u' for u in work(n+1..2n), which the
// update overwrites. A diagonal element that would not stay positive is
// replaced by the smallest one seen, so B stays positive definite.
void fmm::update_factors(double scale) {
  double* const w = work.get_v();
  double* const u = w + n;
  double* const v = w + 2 * n;
  double* const b = w + 3 * n;
  sig = scale;
  for (int i = 1; i <= n; ++i) {
    double sum = u[i];
    for (int j = 1; j < i; ++j) sum -= hess(i, j) * v[j];
    v[i] = sum;
  }
  for (int i = 1; i <= n; ++i) {
    double d = hess(i, i) + sig * v[i] * v[i];
    if (d <= 0.0) d = dmin;
    if (d < dmin) dmin = d;
    hess(i, i) = d;
    b[i] = v[i] * sig / d;
    sig -= b[i] * b[i] * d;
  }
  for (int j = 2; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      u[j] -= hess(j, i) * v[i];
      hess(j, i) += b[i] * u[j];
    }
  }
}

// Convergence and progress: every |g(i)| within crit, or too little change
// of f over the last ten iterations, ends the minimisation. The test asks
// for |g(i)| <= crit, so a NaN element or criterion never passes it.
fmm::block fmm::converge_test(double& f, independent_variables& x, dvector& g) {
  ic = 0;
  if (lacks_progress(fhist, f, iter, min_improve)) ihang = 1;
  const bool converged = within_criterion(g, n, crit, gmax);
  if (converged || ihang == 1) {
    ireturn = -1;
    return block::finish;
  }
  if (iprint > 0) {
    bool report = false;
    if (iter == 0) {
      if (ad_printf) ad_printf("\nInitial statistics: ");
      report = true;
    } else if (iter % iprint == 0) {
      if (llog) {
        if (ad_printf) ad_printf("\nIntermediate statistics: ");
        llog = 0;
      }
      report = true;
    }
    if (report && ad_printf) {
      print_counts(n, iter, ifn);
      ad_printf("Function value %15.7le; maximum gradient component mag %12.4le\n", f, gmax);
      fmmdisp(x, g, n, scroll_flag, quiet_flag);
    }
  }
  return block::direction;
}

// The quasi-Newton direction s solving L D L' s = -g, and the first step
// length along it from the expected decrease df.
fmm::block fmm::new_direction(double& f, independent_variables& x, dvector& g) {
  ++iter;
  for (int i = 1; i <= n; ++i) x.elem(i) = x_trial.elem(i);
  double* const w = work.get_v();
  double* const s = w + n;
  for (int i = 1; i <= n; ++i) {
    double sum = -g.elem(i);
    for (int j = 1; j < i; ++j) sum -= hess(i, j) * w[j];
    w[i] = sum;
  }
  s[n] = w[n] / hess(n, n);
  for (int m = n - 1; m >= 1; --m) {
    double sum = w[m] / hess(m, m);
    for (int r = m + 1; r <= n; ++r) sum -= hess(r, m) * s[r];
    s[m] = sum;
  }
  gs = 0.0;
  for (int i = 1; i <= n; ++i) gs += s[i] * g.elem(i);
  iexit = iexit_no_descent_direction;
  if (gs >= 0.0) return block::finish;
  gso = gs;
  alpha = -2.0 * df / gs;
  if (alpha > 1.0) alpha = 1.0;
  df = f;
  tot = 0.0;
  return block::step;
}

// A trial point alpha further along s, unless a limit stops the search.
fmm::block fmm::take_step(double& f, independent_variables& x, dvector& g) {
  iexit = iexit_step_not_taken;
  if (ialph) return block::finish;
  if (ifn >= maxfn) {
    maxfn_flag = 1;
    return block::finish;
  }
  maxfn_flag = 0;
  iexit = iexit_after_step;
  if (quit_flag) return block::finish;
  move_to_trial(n, alpha, work.get_v() + n, x_trial, x_hold, g_hold, x, g);
  fsave = f;
  ireturn = 2;
  save_hessian();
  return block::to_caller;
}

// The reason for stopping and the final statistics.
void fmm::finish(double& f, independent_variables& x, dvector& g) {
  if (ad_printf) {
    if (iprint > 0) {
      if (ialph) ad_printf("\nFunction minimizer: Step size too small -- ialph=1");
      print_stop_reasons(ihang == 1, true, min_improve, iexit == iexit_no_descent_direction,
                         maxfn_flag == 1, quit_flag == 'Q');
    }
    if (iprint != 0) {
      ad_printf("\n - final statistics:\n");
      print_final_statistics(n, iter, ifn, f, gmax, iexit, crit);
      fmmdisp(x, g, n, scroll_flag, quiet_flag);
    }
  }
  ireturn = -1;
}
