// The standard logistic distribution function and its inverse, the logit, for
// constants and for variables. The variable forms are built from recorded
// scalar operations, so their slopes are the exact derivatives of the formulas.
#pragma once

#include "variables/prevariable.hpp"

// 1/(1 + e^-x), evaluated with an exponential of a non-positive number only,
// so that it never overflows (exactly 0 and 1 far out).
double cumd_logistic(const double& x);
// log(p/(1 - p)); p is not tested: 0 and 1 give -inf and +inf, other values
// outside [0, 1] and NaN give NaN.
double inv_cumd_logistic(const double& p);

dvariable cumd_logistic(const prevariable& x);
dvariable inv_cumd_logistic(const prevariable& p);
