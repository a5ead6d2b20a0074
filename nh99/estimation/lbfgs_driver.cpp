// The estimation driver of the limited-memory BFGS method (-lmn N): it plays
// the evaluating side of lbfgs_'s reverse communication, evaluating penalty
// plus objective and its gradient wherever the routine asks, prints the
// progress statistics, and keeps the best point seen, which it returns. The
// start point must be finite; a trial point that is not is a failed trial.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "arith/dvector_reductions.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/minimizer_options.hpp"
#include "estimation/model_evaluation.hpp"
#include "estimation/phase_settings.hpp"
#include "minimizers/evaluation_check.hpp"
#include "minimizers/lbfgs.hpp"
#include "minimizers/progress_table.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "program/ad_comm.hpp"

namespace {

int checked_steps(int m) {
  if (m >= 1) return m;
  std::cerr << "illegal value for number of steps in limited memory quasi-newton method -- set "
               "equal to 10\n";
  return 10;
}

void print_statistics(int n, int iter, int ifn, double f, double gmax) {
  if (!ad_printf) return;
  ad_printf("%d variables; iteration %ld; function evaluation %ld\n", n, static_cast<long>(iter),
            static_cast<long>(ifn));
  ad_printf("Function value %12.4le; maximum gradient component mag %12.4le\n", f, gmax);
}

// The settings one run of the iteration reads.
struct lbfgs_run {
  int quiet;
  int maxfn;
  int iprint;
};

// The common iteration of both forms. x receives the best point; returns the
// best value, fills g with the last gradient and gbest with the gradient at
// the best point.
double run_lbfgs(function_minimizer& model, independent_variables& x, int m, const lbfgs_run& run,
                 dvector& g, dvector& gbest) {
  const int n = x.indexmax() - x.indexmin() + 1;
  dvector diag(1, n);
  g.allocate(1, n);
  g.initialize();
  dvector xbest(1, n);
  gbest.allocate(1, n);
  gbest.initialize();
  dvector w(1, n + (2 * n + 2) * m);
  int iflag = 0;
  int iter = 0;
  int ifn = 0;
  double fbest = 1e100;
  const int diagco = 0;
  const double eps = 1e-5;
  const double xtol = 1e-16;
  double f = 0.0;
  // The values of the last trial that failed, to name them should the line
  // search accept that point.
  double failed_f = 0.0;
  dvector failed_g(1, n);
  do {
    f = objective_and_gradient(model, x, g);
    ++ifn;
    const bool failed = !is_finite_evaluation(f, &g(1), n);
    if (failed) {
      if (ifn == 1) {
        require_finite_evaluation(f, &g(1), n, "start point", ifn);
        return fbest;
      }
      // A failed trial: the line search sees the failure value and a level
      // gradient, which bracket the step; its interpolation sends the step
      // back to (or next to) its base point, where the search usually ends
      // for want of progress, and the minimisation stops at its best point.
      failed_f = f;
      failed_g = g;
      f = failed_trial_value;
      g.initialize();
    } else if (f < fbest) {
      xbest = x;
      fbest = f;
      gbest = g;
    }
    if (run.iprint > 0 && iter % run.iprint == 0) {
      if (iter == 0 && ad_printf) ad_printf("\nInitial statistics: ");
      if (iter == 0) {
        print_statistics(n, iter, ifn, f, max(g));
        if (!run.quiet) fmmdisp(x, g, n, 0, 0);
      } else {
        print_statistics(n, iter, ifn, fbest, max(gbest));
        if (!run.quiet) fmmdisp(xbest, gbest, n, 0, 0);
      }
    }
    const int iter_before = iter;
    lbfgs_(&n, &m, &x(x.indexmin()), &f, &g(1), &diagco, &diag(1), &run.iprint, &eps, &xtol,
           &w(1), &iflag, &iter);
    // The point just evaluated was accepted when a new iteration began or
    // the minimisation ended converged.
    if (failed && (iter != iter_before || iflag == 0)) {
      require_finite_evaluation(failed_f, &failed_g(1), n, "accepted point", ifn);
      return fbest;
    }
  } while (iflag > 0 && run.maxfn >= ifn);

  if (run.iprint > 0) {
    if (ad_printf) ad_printf("\nfinal statistics: ");
    print_statistics(n, iter, ifn, f, max(g));
    fmmdisp(x, g, n, 0, run.quiet);
  }
  x = xbest;
  objective_function_value::gmax = std::fabs(max(gbest));
  return fbest;
}

}  // namespace

void function_minimizer::limited_memory_quasi_newton(const independent_variables& x_io, int m) {
  independent_variables& x = const_cast<independent_variables&>(x_io);
  m = checked_steps(m);
  const bool maxfn_given = has_maxfn_option();
  const int quiet = quiet_option() ? 1 : 0;
  initial_params::nvarcalc();
  const double crit_given = crit_option();
  gradient_structure::set_YES_DERIVATIVES();

  crit = phase_criterion(convergence_criteria, crit);
  if (crit_given > 0.0) crit = crit_given;
  if (!maxfn_given) maxfn = phase_evaluation_limit(maximum_function_evaluations, maxfn);
  read_iprint_option(iprint);
  // The routine's tolerance is fixed; the criterion read above does not reach it.
  crit = 1e-5;

  dvector g;
  dvector gbest;
  run_lbfgs(*this, x, m, lbfgs_run{quiet, maxfn, iprint}, g, gbest);
  gradient_structure::set_NO_DERIVATIVES();
}

void function_minimizer::limited_memory_quasi_newton(double& f, const independent_variables& x_io,
                                                     int m, int quiet, int maxfn_limit, double) {
  independent_variables& x = const_cast<independent_variables&>(x_io);
  m = checked_steps(m);
  crit_option();  // read for its messages; the caller's criterion is not used
  gradient_structure::set_YES_DERIVATIVES();
  dvector g;
  dvector gbest;
  f = run_lbfgs(*this, x, m, lbfgs_run{quiet, maxfn_limit, iprint}, g, gbest);
}
