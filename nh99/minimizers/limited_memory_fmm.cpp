// The limited-memory quasi-Newton minimiser fmmt1: construction, the
// two-loop recursion that turns the stored pairs into a search direction
// (Nocedal 1980), and the reverse-communication step fmin, whose line search
// and stopping rules are those of fmm (line_search_steps.hpp).
#include "minimizers/limited_memory_fmm.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "containers/lvector.hpp"
#include "derivatives/derivative_checker.hpp"
#include "engine/exit_hooks.hpp"
#include "minimizers/evaluation_check.hpp"
#include "minimizers/line_search_steps.hpp"
#include "minimizers/progress_table.hpp"
#include "minimizers/quasi_newton_messages.hpp"
#include "program/signal_handlers.hpp"

namespace {

// The working state after the settings. A negative m keeps no pairs: every
// direction is then the steepest descent.
void set_up(fmmt1& t, int nvar, int m) {
  t.work.allocate(1, 4 * nvar);
  t.fhist.allocate(1, 10);
  t.m = std::max(m, 0);
  t.s_store.allocate(0, t.m + 1, 1, nvar);
  t.y_store.allocate(0, t.m + 1, 1, nvar);
  t.rho.allocate(0, t.m + 1);
  t.rho.initialize();
  t.search_dir.allocate(1, nvar);
  t.x_prev.allocate(1, nvar);
  t.g_prev.allocate(1, nvar);
  t.x_trial.allocate(0, nvar);
  t.g_best.allocate(0, nvar);
  t.x_hold.allocate(0, nvar);
  t.g_hold.allocate(0, nvar);
  t.n = nvar;
  t.fbest = t.fdrop = t.slope_new = t.slope = t.slope0 = t.step = t.step_sum = 0.0;
  t.f_trial = t.gmax = t.f_hold = 0.0;
  t.first_intermediate = 1;
  t.ic = t.conv = t.iter = 0;
  ctlc_flag = 0;
}

double dot(const dvector& a, const dvector& b, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += a.elem(i) * b.elem(i);
  return s;
}

}  // namespace

fmmt1::fmmt1(int nvar, int m) : fmm_control() { set_up(*this, nvar, m); }

fmmt1::fmmt1(int nvar, const lvector& ipar) : fmm_control(ipar) {
  set_up(*this, nvar, limited_memory_default_pairs);
}

dvector update(int n, int iter, int m, const dvector& g, const dmatrix& s_store_c,
               const dmatrix& y_store_c, const dvector& x, const dvector& x_prev_c,
               const dvector& g_prev_c, const dvector& rho_c) {
  dmatrix& s_store = const_cast<dmatrix&>(s_store_c);
  dmatrix& y_store = const_cast<dmatrix&>(y_store_c);
  dvector& x_prev = const_cast<dvector&>(x_prev_c);
  dvector& g_prev = const_cast<dvector&>(g_prev_c);
  dvector& rho = const_cast<dvector&>(rho_c);
  const int rows = m + 1;
  if (iter > 0) {
    const int j = (iter - 1) % rows;
    dvector& s = s_store(j);
    dvector& y = y_store(j);
    for (int i = 1; i <= n; ++i) {
      y.elem(i) = g.elem(i) - g_prev.elem(i);
      s.elem(i) = x.elem(i) - x_prev.elem(i);
    }
    rho.elem(j) = 1.0 / dot(y, s, n);
  }
  for (int i = 1; i <= n; ++i) {
    x_prev.elem(i) = x.elem(i);
    g_prev.elem(i) = g.elem(i);
  }

  // r = H g, H the inverse-Hessian approximation of the pairs lo..iter-1.
  const int lo = std::max(0, iter - m);
  dvector a(0, m);
  dvector r(1, n);
  for (int i = 1; i <= n; ++i) r.elem(i) = g.elem(i);
  for (int i = iter - 1; i >= lo; --i) {
    const int t = i % rows;
    const double ai = rho.elem(t) * dot(s_store(t), r, n);
    a.elem(i - lo) = ai;
    const dvector& y = y_store(t);
    for (int k = 1; k <= n; ++k) r.elem(k) -= ai * y.elem(k);
  }
  for (int i = lo; i <= iter - 1; ++i) {
    const int t = i % rows;
    const double b = rho.elem(t) * dot(y_store(t), r, n);
    const double c = a.elem(i - lo) - b;
    const dvector& s = s_store(t);
    for (int k = 1; k <= n; ++k) r.elem(k) += c * s.elem(k);
  }
  for (int k = 1; k <= n; ++k) r.elem(k) = -r.elem(k);
  return r;
}

dvector update1(int n, int iter, int m, const dvector& g, const dmatrix& s_store,
                const dmatrix& y_store, const dvector& x, const dvector& x_prev,
                const dvector& g_prev, const dvector& rho) {
  dvector d = update(n, iter, m, g, s_store, y_store, x, x_prev, g_prev, rho);
  const double length = std::sqrt(dot(d, d, n));
  for (int k = 1; k <= n; ++k) d.elem(k) /= length;
  return d;
}

void fmmt1::fmin(double& f, independent_variables& x, dvector& g) {
  if (ctlc_on && ireturn < 1) install_interrupt_handler(onintr);
  if (ireturn > 2) {
    derch(f, x, g, n, ireturn);
  } else if (ireturn <= 0) {
    start(x, g);
  } else if (ireturn == 1) {
    first_values(f, x, g);
  } else {
    trial_values(f, x, g);
  }
}

// A new minimisation from x; the caller evaluates there. ifn goes on
// counting from the constructor's 0.
void fmmt1::start(independent_variables& x, dvector& g) {
  ihflag = 0;
  if (!check_minimizer_sizes(n, x, g)) {
    ireturn = -1;
    return;
  }
  for (int i = 1; i <= n; ++i) x_trial.elem(i) = x.elem(i);
  iter = 0;
  fhist.initialize();
  ihang = 0;
  first_intermediate = 1;
  iexit = iexit_before_first_step;
  for (int i = 1; i <= n; ++i) x_hold.elem(i) = x.elem(i);
  ireturn = 1;
}

// f and g are the values at the start point, which must be finite.
void fmmt1::first_values(double& f, independent_variables& x, dvector& g) {
  if (!require_finite_evaluation(f, &g.elem(1), n, "start point", ifn + 1)) {
    ireturn = -1;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    x.elem(i) = x_hold.elem(i);
    g_best.elem(i) = g.elem(i);
  }
  fbest = f;
  fhist.elem(10) = f;
  fdrop = expected_first_decrease(dfn, f);
  begin_iteration(f, x, g);
}

// f and g are the values at the trial point x_trial.
void fmmt1::trial_values(double& f, independent_variables& x, dvector& g) {
  double* const w = work.get_v();  // w[1..n] trial gradient, w[n+1..2n] direction
  const double* const d = w + n;
  return_from_trial(n, x, g, x_hold, g_hold, w);
  f_trial = f;
  f = f_hold;
  ireturn = -1;
  // A point whose value or gradient is not finite failed, like one whose
  // objective returned the failure value: it is never the best point and the
  // search backs off from it, so every accepted point is finite.
  if (!is_finite_evaluation(f_trial, w + 1, n)) f_trial = failed_trial_value;
  if (f_trial < fbest && f_trial != failed_trial_value) {
    fbest = f_trial;
    for (int i = 1; i <= n; ++i) {
      x.elem(i) = x_trial.elem(i);
      g_best.elem(i) = w[i];
    }
  }

  if (ctlc_flag && ctlc_on) {
    const int c = read_interrupt_answer();
    // Answered once: later trial points do not wait for another character.
    ctlc_flag = 0;
    if (c == 'C') {
      for (int i = 1; i <= n; ++i) x.elem(i) = x_trial.elem(i);
      ireturn = 3;
      derch(f, x, work.sub(1, n), n, ireturn);
      return;
    }
    if (c == 'Q' || c == 'N') {
      quit_flag = c;
      finish(f, x, g);
      return;
    }
    quit_flag = 0;
  }

  ++ic;
  if (ic > imax) {
    if (iprint > 0 && ad_printf) {
      ad_printf("  ic > imax  in fminim is answer attained ?\n");
      fmmdisp(x, g, n, scroll_flag, quiet_flag);
    }
    ihflag = 1;
    ihang = 1;
    finish(f, x, g);
    return;
  }
  ++ifn;
  slope_new = 0.0;
  for (int i = 1; i <= n; ++i) slope_new += w[i] * d[i];

  // The slope has hardly changed since the start of the iteration.
  const double t = std::fabs(slope_new / slope0);
  const bool steep = t > 0.9 && (t > 0.95 || ic < 5);
  if (f_trial >= f || (steep && slope_new > 0.0)) {
    interpolate(f, x, g);
  } else if (steep) {
    // Still steeply downhill: the trial point becomes the base of a longer step.
    step_sum += step;
    step *= extrapolation_factor(slope, slope_new);
    if (step == 0.0) {
      ialph = 1;
      return;
    }
    f = f_trial;
    slope = slope_new;
    take_step(f, x, g);
  } else {
    f = f_trial;
    fdrop -= f_trial;
    for (int i = 1; i <= n; ++i) g.elem(i) = w[i];
    begin_iteration(f, x, g);
  }
}

// Back to the base point and a shorter step: the cubic's minimiser, or a
// thousandth of the step after a failed evaluation. A step that becomes 0
// ends the minimisation without a report.
void fmmt1::interpolate(double& f, independent_variables& x, dvector& g) {
  const double* const d = work.get_v() + n;
  for (int i = 1; i <= n; ++i) x_trial.elem(i) -= step * d[i];
  if (f_trial != failed_trial_value) {
    step *= cubic_step_factor(f_hold, f_trial, step, slope, slope_new);
  } else {
    step *= 0.001;
  }
  if (step == 0.0) {
    ialph = 1;
    return;
  }
  take_step(f, x, g);
}

// The convergence and progress tests, the report, and a new direction with
// its first step length.
void fmmt1::begin_iteration(double& f, independent_variables& x, dvector& g) {
  ic = 0;
  if (lacks_progress(fhist, f, iter, min_improve)) ihang = 1;
  conv = within_criterion(g, n, crit, gmax) ? 1 : 2;
  if (conv == 1 || ihang == 1) {
    finish(f, x, g);
    return;
  }

  // A negative iprint prints the two lines, without header or table, at
  // every iteration that is a multiple of it.
  bool report = false;
  if (iprint != 0) {
    if (iter == 0) {
      if (iprint > 0 && ad_printf) ad_printf("Initial statistics: ");
      report = true;
    } else if (iter % iprint == 0) {
      if (first_intermediate && iprint > 0) {
        if (ad_printf) ad_printf("Intermediate statistics: ");
        first_intermediate = 0;
      }
      report = true;
    }
  }
  if (report && ad_printf) {
    print_counts(n, iter, ifn);
    ad_printf("Function value %12.4le; maximum gradient component mag %12.4le\n", f, gmax);
    if (iprint > 0) fmmdisp(x, g, n, scroll_flag, quiet_flag);
  }

  search_dir = update(n, iter, m, g, s_store, y_store, x, x_prev, g_prev, rho);
  ++iter;
  double* const d = work.get_v() + n;
  for (int i = 1; i <= n; ++i) {
    x.elem(i) = x_trial.elem(i);
    d[i] = search_dir.elem(i);
  }
  slope = 0.0;
  for (int i = 1; i <= n; ++i) slope += d[i] * g.elem(i);
  iexit = iexit_no_descent_direction;
  if (slope >= 0.0) {
    // Not downhill (a pair with y's <= 0 can do this): turn the direction
    // towards -g just far enough to make the slope negative.
    double gg = 0.0;
    for (int i = 1; i <= n; ++i) gg += g.elem(i) * g.elem(i);
    const double c = 1.1 * slope / gg;
    for (int i = 1; i <= n; ++i) d[i] -= c * g.elem(i);
    slope = 0.0;
    for (int i = 1; i <= n; ++i) slope += d[i] * g.elem(i);
    if (slope >= 0.0) {
      std::cout << "Kludge didn't work" << std::endl;
      finish(f, x, g);
      return;
    }
  }
  slope0 = slope;
  step = std::min(-2.0 * fdrop / slope, 1.0);
  fdrop = f;
  step_sum = 0.0;
  take_step(f, x, g);
}

// A trial point step further along d, unless a limit or a quit stops the search.
void fmmt1::take_step(double& f, independent_variables& x, dvector& g) {
  iexit = iexit_step_not_taken;
  if (ifn >= maxfn) {
    maxfn_flag = 1;
    finish(f, x, g);
    return;
  }
  maxfn_flag = 0;
  iexit = iexit_after_step;
  if (quit_flag && ctlc_on) {
    finish(f, x, g);
    return;
  }
  move_to_trial(n, step, work.get_v() + n, x_trial, x_hold, g_hold, x, g);
  f_hold = f;
  ireturn = 2;
}

// Why the minimisation stopped, and the final statistics.
void fmmt1::finish(double& f, independent_variables& x, dvector& g) {
  if (ad_printf) {
    if (iprint > 0) {
      print_stop_reasons(ihang == 1, false, min_improve, iexit == iexit_no_descent_direction,
                         maxfn_flag == 1, quit_flag == 'Q' && ctlc_on);
    }
    if (iprint != 0) {
      ad_printf(" - final statistics:\n");
      print_final_statistics(n, iter, ifn, f, gmax, iexit, crit);
      fmmdisp(x, g, n, scroll_flag, quiet_flag);
    }
  }
  ireturn = -1;
}
