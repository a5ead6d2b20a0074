// One quasi-Newton minimisation over the independent variables of the current
// phase. The block copies the settings of the function minimizer and the
// command line into a fresh minimiser object and plays the evaluating side of
// its reverse communication: each time fmin asks for f and g at x, the
// evaluation step gives them (recording on). Also the settings each block
// starts from and the exit state it hands back, shared with the profile's
// passes.
#include <cmath>

#include "cmdline/option_match.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/minimizer_options.hpp"
#include "estimation/model_evaluation.hpp"
#include "estimation/phase_settings.hpp"
#include "minimizers/fmm.hpp"
#include "program/ad_comm.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

minimizer_settings function_minimizer::block_settings(int crit_override) const {
  minimizer_settings s{maxfn, iprint, crit, imax, dfn, scroll_flag, min_improve};
  if (crit_override != 0) s.crit = crit_override;
  s.crit = phase_criterion(convergence_criteria, s.crit);
  s.maxfn = phase_evaluation_limit(maximum_function_evaluations, s.maxfn);
  return s;
}

void function_minimizer::take_exit_state(const fmm_control& c) {
  iexit = c.iexit;
  ihflag = c.ihflag;
  ihang = c.ihang;
  maxfn_flag = c.maxfn_flag;
  quit_flag = c.quit_flag;
}

void function_minimizer::quasi_newton_block(int nvar, int crit_override, independent_variables& x,
                                            const dvector& g_out, const double& f_out) {
  dvector& g = const_cast<dvector&>(g_out);
  double& f = const_cast<double&>(f_out);

  fmm fmc(nvar, 0);
  fmc.set_settings(block_settings(crit_override));
  if (quiet_option()) fmc.quiet_flag = 1;
  read_derivative_check_option(fmc.check_at_ifn);
  read_iprint_option(fmc.iprint);

  gradient_structure::set_YES_DERIVATIVES();
  // A random-effects model is minimised over its fixed effects through the
  // Laplace approximation of its marginal likelihood.
  if (random_effects_flag) build_laplace_calculator(nvar);
  {
    // Whatever setting the parameters records here is dropped from the stack.
    dvariable start_penalty = initial_params::reset(dvar_vector(x));
    reset_gradient_stack();
    gradcalc(0, g);

    while (fmc.ireturn >= 0) {
      fmc.fmin(f, x, g);
      if (fmc.ireturn <= 0) continue;
      f = random_effects_flag ? laplace_objective_and_gradient(x, g)
                              : objective_and_gradient(*this, x, g);
    }
  }
  gradient_structure::set_NO_DERIVATIVES();

  ffbest = fmc.fbest;
  ifn = fmc.ifn;
  take_exit_state(fmc);
  objective_function_value::gmax = std::fabs(fmc.gmax);
}

double function_minimizer::laplace_objective_and_gradient(const dvector& x, dvector& g) {
  double f = 0.0;
  g = (*lapprox)(x, f, this);
  return f;
}
