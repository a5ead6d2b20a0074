// The two-sided (double) exponential distribution of unit scale, density
// e^-|x|/2: its distribution function and inverse for constants and for
// variables, the variable forms built from recorded scalar operations.
#pragma once

#include "variables/prevariable.hpp"

// e^x/2 up to and including 0, 1 - e^-x/2 above.
double cumd_exponential(double x);
// log(2p) up to and including 1/2, -log(2(1 - p)) above. p is not tested: 0
// and 1 give -inf and +inf, other values outside [0, 1] and NaN give NaN.
double inv_cumd_exponential(double p);

dvariable cumd_exponential(const prevariable& x);
dvariable inv_cumd_exponential(const prevariable& p);
