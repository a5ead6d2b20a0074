// One quasi-Newton minimisation over the independent variables of the current
// phase. The block copies the settings of the function minimizer and the
// command line into a fresh minimiser object and plays the evaluating side of
// its reverse communication: each time fmin asks for f and g at x, the
// evaluation step gives them (recording on). Also the settings each block
// starts from and the exit state it hands back, shared with the profile's
// passes. The master of a parallel run has a block of its own, which tells
// the slaves each return of the minimiser before it evaluates.
#include <cmath>
#include <iostream>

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
#include "parallel/parallel_messages.hpp"
#include "program/minimizer_logs.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "random_effects/random_effects_entry_points.hpp"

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

namespace {

// One block: the settings, the reverse-communication loop (evaluate(ireturn)
// runs once per return of fmin, ending with its last, negative one; the trace
// tag, when given, is written before each call of fmin) and the results
// handed back.
template <class Evaluate>
void run_quasi_newton_block(function_minimizer& model, int nvar, int crit_override,
                            independent_variables& x, dvector& g, double& f,
                            const char* fmin_tag, Evaluate evaluate) {
  fmm fmc(nvar, 0);
  fmc.set_settings(model.block_settings(crit_override));
  if (quiet_option()) fmc.quiet_flag = 1;
  read_derivative_check_option(fmc.check_at_ifn);
  read_iprint_option(fmc.iprint);

  gradient_structure::set_YES_DERIVATIVES();
  // A random-effects model is minimised over its fixed effects through the
  // Laplace approximation of its marginal likelihood.
  if (function_minimizer::random_effects_flag) {
    random_effects_entries().build_laplace_calculator(model, nvar);
  }
  {
    // Whatever setting the parameters records here is dropped from the stack.
    dvariable start_penalty = initial_params::reset(dvar_vector(x));
    reset_gradient_stack();
    gradcalc(0, g);

    while (fmc.ireturn >= 0) {
      if (fmin_tag) tracing_message(traceflag, fmin_tag);
      fmc.fmin(f, x, g);
      evaluate(fmc.ireturn);
    }
  }
  gradient_structure::set_NO_DERIVATIVES();

  model.ffbest = fmc.fbest;
  model.ifn = fmc.ifn;
  model.take_exit_state(fmc);
  objective_function_value::gmax = std::fabs(fmc.gmax);
}

void print_pending_message() {
  if (const int pending = check_pvm_message(1, 1)) std::cout << static_cast<unsigned>(pending) << '\n';
}

}  // namespace

void function_minimizer::quasi_newton_block(int nvar, int crit_override, independent_variables& x,
                                            const dvector& g_out, const double& f_out) {
  dvector& g = const_cast<dvector&>(g_out);
  double& f = const_cast<double&>(f_out);
  run_quasi_newton_block(*this, nvar, crit_override, x, g, f, nullptr, [&](int ireturn) {
    if (ireturn <= 0) return;
    f = random_effects_flag ? laplace_objective_and_gradient(x, g) : objective_and_gradient(*this, x, g);
  });
}

void function_minimizer::quasi_newton_block_pvm_master(int nvar, int crit_override,
                                                       independent_variables& x,
                                                       const dvector& g_out, const double& f_out) {
  dvector& g = const_cast<dvector&>(g_out);
  double& f = const_cast<double&>(f_out);
  tracing_message(traceflag, "C2");
  tracing_message(traceflag, "D2");
  tracing_message(traceflag, "E2");
  run_quasi_newton_block(*this, nvar, crit_override, x, g, f, "F2", [&](int ireturn) {
    tracing_message(traceflag, "G2");
    send_int_to_slaves(ireturn);
    if (ireturn > 0) {
      print_pending_message();
      pvm_master_function_evaluation(f, x, g, nvar);
      print_pending_message();
    }
  });
}

void function_minimizer::quasi_newton_block_pvm_master_random_effects(
    int nvar, int crit_override, independent_variables& x, const dvector& g_out,
    const double& f_out) {
  dvector& g = const_cast<dvector&>(g_out);
  double& f = const_cast<double&>(f_out);
  tracing_message(traceflag, "C2");
  tracing_message(traceflag, "D2");
  run_quasi_newton_block(*this, nvar, crit_override, x, g, f, nullptr, [&](int ireturn) {
    send_int_to_slaves(ireturn);
    if (ireturn > 0) f = laplace_objective_and_gradient(x, g);
  });
}

double function_minimizer::laplace_objective_and_gradient(const dvector& x, dvector& g) {
  double f = 0.0;
  g = random_effects_entries().laplace_approximation(*lapprox, x, f, *this);
  return f;
}
