// Evaluation of a model at a flat vector, as the analyses need it: with the
// bound penalties of the parameter transforms, through the evaluation wrapper
// (which adds separable terms when a random-effects calculator asks for them).
#include "estimation/model_evaluation.hpp"

#include "arith/scalar_arithmetic.hpp"
#include "containers/dvar_vector.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"

dvariable recorded_objective(function_minimizer& model, const independent_variables& x) {
  dvariable vf = 0.0;
  vf = initial_params::reset(dvar_vector(x));
  *objective_function_value::pobjfun = 0.0;
  model.pre_userfunction();
  vf += *objective_function_value::pobjfun;
  return vf;
}

double objective_and_gradient(function_minimizer& model, const independent_variables& x,
                              const dvector& g) {
  dvariable vf = recorded_objective(model, x);
  const double f = value(vf);
  gradcalc(x.indexmax() - x.indexmin() + 1, g);
  return f;
}
