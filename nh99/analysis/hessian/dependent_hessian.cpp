// The Hessian of one dependent quantity with respect to the model-scale
// parameters: each row is the difference of two exact gradients of the
// quantity, taken with one unconstrained parameter moved down and up and
// expressed in model scale through the scale vector at each point, at two
// step sizes combined by Richardson extrapolation as for the objective's
// Hessian.
#include <iostream>

#include "arith/dvector_arithmetic.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/reverse_sweep.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"
#include "parameters/initial_params.hpp"

namespace {

// The gradient of dep at x with respect to the model-scale parameters.
void model_scale_gradient(function_minimizer& model, const independent_variables& x,
                          const dvariable& dep, dvector& g) {
  const int nvar = x.indexmax();
  quantity_gradient(model, x, [&](dvariable& v) { v = dep; }, g);
  dvector s(1, nvar);
  initial_params::stddev_scale(s, x);
  g = elem_div(g, s);
}

}  // namespace

dmatrix function_minimizer::dep_hess_routine(const dvariable& dep) {
  const int nvar = initial_params::nvarcalc();
  independent_variables x(1, nvar);
  initial_params::xinit(x);
  dvector s0(1, nvar);
  initial_params::stddev_scale(s0, x);
  gradient_structure::set_YES_DERIVATIVES();
  dvector g1(1, nvar);
  dvector g2(1, nvar);
  gradcalc(0, g1);
  model_scale_gradient(*this, x, dep, g1);

  dmatrix h(1, nvar, 1, nvar);
  const double steps[2] = {1e-7, 1e-8};
  dvector r[2] = {dvector(1, nvar), dvector(1, nvar)};
  for (int i = 1; i <= nvar; ++i) {
    std::cout << "Estimating row " << i << " out of " << nvar
              << " for dependent variable hessian" << std::endl;
    const double xsave = x(i);
    for (int k = 0; k < 2; ++k) {
      const double step = steps[k];
      useless(x(i) + step);
      const double s1 = (x(i) + step) - x(i);
      x(i) = xsave + s1;
      model_scale_gradient(*this, x, dep, g1);
      if (k == 1) x(i) = xsave - step;
      useless(x(i) - step);
      const double s2 = (x(i) - step) - x(i);
      x(i) = xsave + s2;
      model_scale_gradient(*this, x, dep, g2);
      x(i) = xsave;
      r[k] = (g1 - g2) / (s1 - s2) / s0(i);
    }
    h(i) = (0.010000000000000002 * r[0] - r[1]) / (-0.99);
  }
  return h;
}
