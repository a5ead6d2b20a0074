// The standard normal distribution function Phi, its right tail, a bounded
// form of it and its inverse, for constants and for variables. Phi is the
// Abramowitz and Stegun 26.2.17 polynomial, the inverse their rational
// approximation 26.2.23, refined by one Newton step in the public inverse.
// Every distribution, mixture and deviate that needs Phi or its inverse calls these.
#pragma once

#include "containers/dvar_vector.hpp"
#include "variables/prevariable.hpp"

// ---- Constants ------------------------------------------------------------------

// Phi(x) by the Abramowitz and Stegun 26.2.17 polynomial (absolute error
// below 7.5e-8); exactly 1 above 30 and exactly 0 below -30.
double cumd_norm(const double& x);
// (Phi(x) - 0.5) b + 0.5: the line onto the interval of width b centred at 1/2.
double bounded_cumd_norm(double x, double b);
// 1 - Phi(x) by its asymptotic series; meant for large positive x, where
// 1 - cumd_norm(x) loses every digit.
double normal_tail_right(const double& x);
// Abramowitz and Stegun 26.2.23 (absolute error below 4.5e-4). An argument
// outside (0, 1) is reported on standard error and gives 0.
double inv_cumd_norm_inner(double p);
// R(t) of the rational approximation 26.2.23: the upper-tail quantile of tail
// probability q is t - R(t) with t = sqrt(-2 log q).
double normal_quantile_correction(double t);
// The inner approximation plus one Newton step on cumd_norm. An illegal p is
// reported by the inner step and the step is then taken from 0.
double inv_cumd_norm(const double& p);

// ---- Variables --------------------------------------------------------------------

// Phi(x) as cumd_norm(double), recorded as one entry whose slope is that of
// the polynomial approximation (0.3989448431 at 0, not the density); 0
// beyond |x| = 30, where the value is the exact limit.
dvariable cumd_norm(const prevariable& x);
// (Phi(x) - 0.5) b + 0.5, one entry with b times cumd_norm's slope.
dvariable bounded_cumd_norm(const prevariable& x, double b);
// The 26.2.17 formula built from recorded scalar operations, so its slope is
// the exact derivative of the approximation through the tape.
dvariable old_cumd_norm(const prevariable& x);
// 26.2.23 as one entry with its exact slope. p = 0.5 takes the lower-tail
// formula; outside (0, 1) the result is a constant 0, silently.
dvariable inv_cumd_norm_inner(const prevariable& p);
// The inner value plus a recorded Newton step (skipped for p <= 1e-30).
dvariable inv_cumd_norm(const prevariable& p);
// inv_cumd_norm of each element, over the argument's range.
dvar_vector inv_cumd_norm(const dvar_vector& p);
