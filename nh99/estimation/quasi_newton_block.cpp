// One quasi-Newton minimisation over the independent variables of the current
// phase. The block copies the settings of the function minimizer and the
// command line into a fresh minimiser object and plays the evaluating side of
// its reverse communication: each time fmin asks for f and g at x, the
// evaluation step gives them (recording on).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "cmdline/ad_comm.hpp"
#include "cmdline/option_match.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "estimation/phase_settings.hpp"
#include "minimizers/fmm.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"

void function_minimizer::quasi_newton_block(int nvar, int crit_override, independent_variables& x,
                                            const dvector& g_out, const double& f_out) {
  dvector& g = const_cast<dvector&>(g_out);
  double& f = const_cast<double&>(f_out);
  const int argc = ad_comm::argc;
  char** argv = ad_comm::argv;

  fmm fmc(nvar, 0);
  if (option_match(argc, argv, "-nox") > -1) fmc.quiet_flag = 1;
  fmc.maxfn = maxfn;
  int nopt = 0;
  int on = option_match(argc, argv, "-dd", nopt);
  if (on > -1 && nopt > 0) fmc.check_at_ifn = std::atoi(argv[on + 1]);
  on = option_match(argc, argv, "-iprint", nopt);
  fmc.iprint = iprint;
  if (on > -1) {
    if (nopt > 0) {
      fmc.iprint = std::atoi(argv[on + 1]);
    } else {
      std::cerr << "Usage -iprint option needs integer  -- ignored\n";
    }
  }
  fmc.crit = crit;
  fmc.imax = imax;
  fmc.dfn = dfn;
  fmc.scroll_flag = scroll_flag;
  fmc.min_improve = min_improve;

  gradient_structure::set_YES_DERIVATIVES();
  if (crit_override != 0) fmc.crit = crit_override;
  fmc.crit = phase_criterion(convergence_criteria, fmc.crit);
  fmc.maxfn = phase_evaluation_limit(maximum_function_evaluations, fmc.maxfn);
  {
    // Whatever setting the parameters records here is dropped from the stack.
    dvariable start_penalty = initial_params::reset(dvar_vector(x));
    reset_gradient_stack();
    gradcalc(0, g);

    while (fmc.ireturn >= 0) {
      fmc.fmin(f, x, g);
      if (fmc.ireturn > 0) f = objective_and_gradient(*this, x, g);
    }
  }
  gradient_structure::set_NO_DERIVATIVES();

  ffbest = fmc.fbest;
  iexit = fmc.iexit;
  ifn = fmc.ifn;
  ihflag = fmc.ihflag;
  ihang = fmc.ihang;
  maxfn_flag = fmc.maxfn_flag;
  quit_flag = fmc.quit_flag;
  objective_function_value::gmax = std::fabs(fmc.gmax);
}
