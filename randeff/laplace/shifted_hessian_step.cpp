// One Newton step on the fixed effects of a random-effects model, taken
// before a quasi-Newton block when the last Hessian run found negative
// eigenvalues: the Hessian saved by that run, shifted on its diagonal so that
// its smallest eigenvalue is 100, gives a step that is always downhill and
// never long. The Laplace calculator is rebuilt for the phase, and the point
// moves to the new one with its objective and gradient there, so that the
// block starts from a consistent (x, f, g).
#include <iostream>

#include "analysis/result_files.hpp"
#include "arith/sort.hpp"
#include "containers/dmatrix.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "io/binary_array_io.hpp"
#include "linalg/linear_solve.hpp"
#include "linalg/symmetric_eigen.hpp"
#include "minimizers/fmm.hpp"
#include "parameters/initial_params.hpp"

namespace {

constexpr double smallest_shifted_eigenvalue = 100.0;

// The head of the Hessian file for nvar parameters: its count, which must be
// nvar, and the nvar x nvar matrix by rows. The rest of the file is not read.
bool read_saved_hessian(int nvar, dmatrix& H) {
  uistream in(result_file_name(".hes"));
  if (!in) {
    ad_fatal("Error trying to open file quillet.hes\n", 1);
    return false;
  }
  int k = 0;
  in >> k;
  // A file written for another set of parameters gives no step for these.
  if (!in || k != nvar) {
    ad_fatal("Error trying to read Hessian from quillet.hes\n", 1);
    return false;
  }
  for (int i = 1; i <= nvar && in; ++i) in >> H(i);
  if (!in) {
    ad_fatal("Error trying to read Hessian from quillet.hes\n", 1);
    return false;
  }
  return true;
}

}  // namespace

void function_minimizer::trust_region_update(int nvar, int, independent_variables& x,
                                             const dvector& g_out, const double& f_out) {
  dvector& g = const_cast<dvector&>(g_out);
  double& f = const_cast<double&>(f_out);
  ctlc_flag = 0;
  if (random_effects_flag) {
    initial_params::set_active_only_random_effects();
    initial_params::nvarcalc();
    initial_params::restore_start_phase();
    initial_params::set_inactive_random_effects();
    if (initial_params::nvarcalc() != nvar) {
      ad_fatal("failed sanity check in void function_minimizer::quasi_newton_block\n", 1);
      return;
    }
  }

  dmatrix H(1, nvar, 1, nvar);
  if (!read_saved_hessian(nvar, H)) return;
  const double shift = smallest_shifted_eigenvalue - sort(eigenvalues(H), 60)(1);
  for (int i = 1; i <= nvar; ++i) H(i, i) += shift;

  // The objective the quasi-Newton block minimises, and its gradient.
  auto evaluate = [&](const independent_variables& at, dvector& grad) {
    if (random_effects_flag) return laplace_objective_and_gradient(at, grad);
    gradient_structure::set_YES_DERIVATIVES();
    const double value = objective_and_gradient(*this, at, grad);
    gradient_structure::set_NO_DERIVATIVES();
    return value;
  };
  if (random_effects_flag) build_laplace_calculator(nvar);
  // The caller's g holds no gradient (the phase loop has evaluated nothing
  // yet), so the step starts from the gradient at x.
  dvector g_at_x(1, nvar);
  evaluate(x, g_at_x);
  const dvector step = solve(H, g_at_x);
  for (int i = 1; i <= nvar; ++i) x(i) -= step(i);
  f = evaluate(x, g);
}
