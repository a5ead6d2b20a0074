// The Hessian of a random-effects model's Laplace objective over the fixed
// effects, by differences of its exact gradient as for any model, and then,
// back at the estimate, what the covariance of fixed and random effects
// needs: the random effects' Hessian at the mode and the derivatives of the
// mode by the fixed effects (the calculator's blocks, or the ".luu" file).
//
// Every outer evaluation costs an inner search and a Laplace pass, so the
// routine makes only the four a row that the differences need and one at the
// estimate after them, which puts the mode back where the reports read it.
// It makes none at the estimate before the rows: the last phase ended with
// one there, so the first row's search starts from the estimate's mode as it
// would after another.
#include "analysis/hessian/hessian_reports.hpp"
#include "engine/independent_variables.hpp"
#include "estimation/function_minimizer.hpp"
#include "laplace/luu_file.hpp"
#include "parameters/initial_params.hpp"

void function_minimizer::hess_routine_random_effects() {
  initial_params::set_inactive_random_effects();
  const int nvar = initial_params::nvarcalc();
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  write_hessian_file(x, [this](const independent_variables& at, dvector& g) {
    laplace_objective_and_gradient(at, g);
  });
  dvector g(1, nvar);
  laplace_objective_and_gradient(x, g);
  keep_mode_derivatives(*this, x);
}
