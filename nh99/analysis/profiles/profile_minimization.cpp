// The re-minimisation at one point of a likelihood profile: the profiled
// quantity p is held near its target by the quadratic penalty w (target - p)^2
// with w growing over three passes (120, 120^2, 120^3 over sigma^2), each a
// quasi-Newton minimisation from the previous pass's end. Also the two
// gradients at the estimate (of the objective and of p) and their cosine.
#include <cmath>
#include <iostream>

#include "analysis/profiles/likeprof_params.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "minimizers/fmm.hpp"
#include "parameters/initial_params.hpp"

void function_minimizer::prof_minimize(int iprof, double sigma, double target, double& fprof,
                                       int stop, double global_min, double& penalty,
                                       double& weight) {
  if (stop) {
    fprof = global_min + 20.0;
    return;
  }
  initial_params::current_phase = initial_params::max_number_phases;
  likeprof_params* profiled = likeprof_params::likeprofptr[iprof];

  int pass = 1;
  while (pass <= 3) {
    const int nvar = initial_params::nvarcalc();
    independent_variables x(1, nvar);
    initial_params::xinit(x);
    dvector g(1, nvar);
    fmm fmc(nvar, 0);
    fmc.set_settings(block_settings(0));
    gradient_structure::set_YES_DERIVATIVES();

    const double w = sigma == 0.0 ? std::pow(120.0, pass) : std::pow(120.0, pass) / (sigma * sigma);
    weight = w;

    double f = 0.0;
    while (fmc.ireturn >= 0) {
      fmc.fmin(f, x, g);
      // The value alone: a recorded copy of p here would stay on the stack
      // under the next evaluation.
      const double d = target - profiled->get_value();
      if (fmc.iter > 0 && std::pow(0.1, iprof) * sigma > d) fmc.ifn = fmc.imax;
      if (fmc.ireturn > 0) {
        // The profile's penalty goes between the bound penalty and the objective.
        f = objective_and_gradient(*this, x, g, model_entry::userfunction, [&](dvariable& vf) {
          dvariable gap = target - profiled->variable();
          vf += w * (gap * gap);
        });
      }
    }
    gradient_structure::set_NO_DERIVATIVES();
    take_exit_state(fmc);

    fprof = objective_value(*this, x);
    const double gap = target - profiled->get_value();
    penalty = w * gap * gap;
    fprof += penalty;

    if (quit_flag == 'Q') return;
    if (quit_flag == 0 || quit_flag == 'N') ++pass;
  }
}

void function_minimizer::get_particular_grad(int iprof, int nvar, const dvector& g_f_out,
                                             const dvector& g_p_out) {
  dvector& g_f = const_cast<dvector&>(g_f_out);
  dvector& g_p = const_cast<dvector&>(g_p_out);
  likeprof_params* profiled = likeprof_params::likeprofptr[iprof];
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  gradient_structure::set_YES_DERIVATIVES();
  quantity_gradient(*this, x, [&](dvariable& v) { v = profiled->variable(); }, g_p);
  objective_and_gradient(*this, x, g_f);
  gradient_structure::set_NO_DERIVATIVES();
  const double norms = norm(g_p) * norm(g_f);
  if (norms == 0.0) {
    std::cout << "0" << std::endl;
  } else {
    std::cout << (g_p * g_f) / norms << std::endl;
  }
}
