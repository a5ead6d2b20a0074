// Beta and Student t variates matched by probability to a given standard
// normal variate x: the quantile of Phi(x), squeezed away from 0 and 1 so the
// quantile stays finite. Model authors draw random effects as normal variables
// and map them this way; the variable forms carry the derivatives of the
// functions they call.
#pragma once

#include "variables/prevariable.hpp"

// inv_cumd_beta_stable(a, b, 0.9999999 Phi(x) + 5e-08, eps): the probability
// lies in [5e-08, 0.99999995].
double beta_deviate(double a, double b, double x, double eps);
dvariable beta_deviate(const prevariable& a, const prevariable& b, const prevariable& x, double eps);
// inv_cumd_t(n, 0.9999 Phi(x) + 5e-05, 1e-07): the probability lies in
// [5e-05, 0.99995].
dvariable t_deviate(const prevariable& x, const prevariable& n);
