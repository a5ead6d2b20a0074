// The parameter classes' pieces of the sampling operations that the Monte
// Carlo and MCMC routines run through the registry: the step limits of the
// simulation bounds, the bounded random step, and the slope ratio of the
// sampling phases' arctangent map to the sine map. Internal to the parameter
// classes' sources; not part of quillet.hpp.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "parameters/registry_walk.hpp"

namespace sampling_steps {

// The step limit an unbounded value is given.
constexpr double unbounded_step = 1e90;

// bounds(1, ii) = lowest, bounds(2, ii) = highest step, then ii + 1.
inline void put_simulation_bounds(const dmatrix& bounds, const int& ii, double lowest, double highest) {
  dmatrix& b = const_cast<dmatrix&>(bounds);
  const int i = registry_walk::running(ii)++;
  b(1, i) = lowest;
  b(2, i) = highest;
}

// The random step of a bounded value x0 in [lo, hi]: new_value_mc with the
// standardized step y(ii) and the step scale scale(ii); the step's derivative
// goes to jac(ii). Returns the new value; ii + 1.
double bounded_random_step(const dvector& jac, const dvector& y, const dvector& scale, const int& ii,
                           double x0, double lo, double hi);

// The ratio of the slopes of the sampling phases' arctangent map and of the
// sine map at the same model value v.
double monte_carlo_slope_ratio(double v, double fmin, double fmax);
// The same ratio at the model value that the arctangent map gives the flat
// value w.
double monte_carlo_slope_ratio_at_flat(double w, double fmin, double fmax);

}  // namespace sampling_steps
