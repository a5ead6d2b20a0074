// The logistic curve from a to b in a variable, its slope and the log of its
// slope, for models that map an unbounded parameter onto an interval. Below
// x = -20 the curve is computed from e^x rather than e^-x, which would
// overflow for large negative x.
#pragma once

#include "variables/prevariable.hpp"

// a + (b - a)/(1 + e^-x).
dvariable logistic(double a, double b, const prevariable& x);
// (b - a) e^-x/(1 + e^-x)^2, the slope; it is symmetric in the sign of x.
dvariable dflogistic(double a, double b, const prevariable& x);
// The log of the slope: not a number when b < a.
dvariable log_der_logistic(double a, double b, const prevariable& x);
