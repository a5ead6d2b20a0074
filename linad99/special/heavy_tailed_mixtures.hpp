// Heavy-tailed mixtures of the standard normal distribution, for robust
// likelihoods and for turning normal variates into heavy-tailed ones:
//   normal-logistic, spread a:  0.95 N(0, 1) + 0.05 Logistic(scale a)
//   normal, spread s:           0.95 N(0, 1) + 0.05 N(0, s^2)
//   normal-logistic, weight p:  (1 - p) N(0, 1) + p Logistic(1)
// The inverses solve for the quantile by Newton's method on constants; their
// variable forms record the implicit derivative 1/f of the solved quantile.
#pragma once

#include "variables/prevariable.hpp"

// ---- Normal-logistic mixture with spread a ---------------------------------------

// The quantile of probability y, by nr_generic from a normal or (in the
// outer 0.1% tails) a logistic start.
double inv_cumd_normal_logistic_mixture(double y, double a);
dvariable inv_cumd_normal_logistic_mixture(const prevariable& y, double a);
// The mixture variate of the same probability as the standard normal variate
// x: the quantile of 0.99999999 Phi(x) + 5e-9, which stays inside (0, 1).
double robust_normal_logistic_mixture_deviate(double x, double a);
dvariable robust_normal_logistic_mixture_deviate(const prevariable& x, double a);

// ---- Normal mixture with spread s --------------------------------------------------

double inv_cumd_normal_mixture(double y, double s);
dvariable inv_cumd_normal_mixture(const prevariable& y, double s);
double robust_normal_mixture_deviate(double x, double s);
dvariable robust_normal_mixture_deviate(const prevariable& x, double s);

// ---- Normal-logistic mixture with weight p ---------------------------------------

// (1 - p) Phi(x) + p L(x), L the logistic distribution function.
double cumd_norm_logistic(double x, double p);
dvariable cumd_norm_logistic(const prevariable& x, double p);
// Ten Newton steps on log F in the lower tail (by symmetry for y above 1/2)
// from the logistic quantile. Writes a trace line on standard output: log y,
// log F at the start and F after each step, each followed by a blank. A p
// outside [0, 1] writes "Error in double inv_cumd_norm_logistic -- illegal p
// value = " and p on standard error and ends the process with status 1; a y
// outside (0, 1) gives NaN.
double inv_cumd_norm_logistic(double y, double p);
// The normal quantile of y (the 26.2.23 approximation) plus one recorded
// Newton step on the mixture: close to the quantile where the normal one is
// (small weights, central probabilities), a step towards it elsewhere. A p
// outside [0, 1] ends the process as the constant form does (the message
// names dvariable); a y outside (0, 1) gives NaN.
dvariable inv_cumd_norm_logistic(const prevariable& y, double p);
