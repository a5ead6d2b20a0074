// The one evaluation every analysis repeats: the parameters are set from the
// flat vector x (recording the bound penalties), the model runs, and the
// reverse sweep gives the gradient of penalty plus objective. x must be the
// independent variables so that the sweep differentiates with respect to it.
#pragma once

#include "containers/dvector.hpp"
#include "engine/independent_variables.hpp"
#include "variables/prevariable.hpp"

class function_minimizer;

// Penalty plus objective at x, as a recorded variable; no sweep yet.
dvariable recorded_objective(function_minimizer& model, const independent_variables& x);
// The same followed by the sweep: g(1..nvar) = its gradient; returns its value.
double objective_and_gradient(function_minimizer& model, const independent_variables& x,
                              const dvector& g);
