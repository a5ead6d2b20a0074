// The inverse in x of the regularised lower incomplete gamma function: the x
// with P(a, x) = p, the p-quantile of the gamma distribution with shape a and
// unit scale. Newton's method in u = log(x/a) from the initial approximation
// of DiDonato and Morris (ACM TOMS 12, 1986), for shapes from 0.05 up to
// about 250 (where P itself still converges) and p in (0, 1).
#pragma once

#include "variables/prevariable.hpp"

// The series 1 + sum_i x/((a+1)(a+2)...(a+i)), stopped before the first term
// below 1e-4; more than 50 terms end the run with "convergence error" (status
// 1). Every term has x itself as numerator.
double Sn(double x, double a);
// The starting value u0 = log(x0/a) of the inverse, x0 the approximation of
// DiDonato and Morris computed in logarithms; at a = 1 exactly, the
// exponential quantile -log(1 - p). A shape below 1 whose log((1 - p) Gamma(a))
// is not a number ends the run with "this can't happen" (status 1).
double get_initial_u(double a, double p);

// x with P(a, x) = p. A shape below 0.05 ends the run with "a musdt be > 0.1"
// (status 1). The iteration ends when a step in u is at most 1e-12; if that
// has not happened after 1000 steps, or a step is not a number, it ends there
// with "Error in inv_cumd_gamma maximum number of interations exceeded for
// values" and the values of p, a and the step on standard error, and the last
// x is returned. p = 0, p = 1, p outside [0, 1] or NaN have no quantile to
// find: the result is NaN with that message, or the starting value's own
// steps end the run ("this can't happen", "convergence error", status 1).
double inv_cumd_gamma(double p, double a);
// The same x as a variable, with the implicit derivatives of P(a, x) = p:
// dx/dp = 1/P_x = Gamma(a) x^(1-a) e^x and dx/da = -P_a/P_x, as one entry.
dvariable inv_cumd_gamma(const prevariable& p, const prevariable& a);
