// The simplex start of the phase loop (-simplex): adamoeba and its trial step
// amxxx run the downhill simplex search over the model's objective, evaluated
// without derivatives as penalty plus objective at each trial point.
#include "estimation/function_minimizer.hpp"
#include "minimizers/simplex.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/objective_function_value.hpp"

namespace {

simplex_objective model_objective(function_minimizer& model) {
  return [&model](const dvector& point) {
    return model.get_monte_carlo_value(point.indexmax() - point.indexmin() + 1, point);
  };
}

}  // namespace

void function_minimizer::adamoeba(const dmatrix& p, const dvector& y, int nvar, double ftol, int) {
  simplex_minimize(const_cast<dmatrix&>(p), const_cast<dvector&>(y), nvar, ftol,
                   model_objective(*this));
}

double function_minimizer::amxxx(const dmatrix& p, const dvector& y, const dvector& psum, int ndim,
                                 int ihi, double fac) {
  return simplex_trial(const_cast<dmatrix&>(p), const_cast<dvector&>(y),
                       const_cast<dvector&>(psum), ndim, ihi, fac, model_objective(*this));
}
