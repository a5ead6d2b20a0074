// The re-minimisation at one point of a likelihood profile (the passes of
// profile_passes.hpp on the model's objective). Also the two gradients at
// the estimate (of the objective and of p) and their cosine.
#include <cmath>
#include <iostream>

#include "analysis/profiles/likeprof_params.hpp"
#include "analysis/profiles/profile_passes.hpp"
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
  likeprof_params* profiled = likeprof_params::likeprofptr[iprof];
  run_profile_passes(
      *this, iprof, sigma, target, fprof, penalty, weight, true,
      [] { return initial_params::nvarcalc(); },
      [&](const independent_variables& x, dvector& g, double w) {
        // The profile's penalty goes between the bound penalty and the objective.
        return objective_and_gradient(*this, x, g, model_entry::userfunction, [&](dvariable& vf) {
          dvariable gap = target - profiled->variable();
          vf += w * (gap * gap);
        });
      },
      [] {}, [&](const independent_variables& x) { return objective_value(*this, x); });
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
