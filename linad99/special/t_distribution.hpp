// The quantile of Student's t distribution, through the inverse of the
// renormalised incomplete beta function: for t > 0, 1 - F(t) = I_x(n/2, 1/2)/2
// with x = n/(n + t^2).
#pragma once

#include "variables/prevariable.hpp"

// The p-quantile for n degrees of freedom, eps the margin of the inverse
// incomplete beta function (which solves its identity on [eps, 1 - eps]). A p
// outside [0, 1], n not positive or a NaN is the inverse's fatal "Illegal
// value in inv_cumd_beta".
double inv_cumd_t(double n, double p, double eps);
// The same with n and p variables; the derivative is recorded end to end.
dvariable inv_cumd_t(const prevariable& n, const prevariable& p, double eps);
