// The regularised incomplete beta function I_x(a, b), the beta distribution
// function, by its continued fraction (modified Lentz method), for constants,
// for variables and for the two-variable first- and third-derivative types;
// the beta function of variables; and the inverse of the beta distribution
// function renormalised to [eps, 1 - eps], which the t quantile and beta
// variates use.
#pragma once

#include "special/df1_two_variable.hpp"
#include "special/df3_two_variable.hpp"
#include "variables/prevariable.hpp"

// ---- Constants ------------------------------------------------------------------

// The continued fraction of I_x(a, b) in its Lentz form, at most maxit steps,
// stopping when a step changes it by a factor within 1e-9 of 1. Denominators
// below 1e-30 in size are replaced by 1e-30. Not converged: "a or b too big,
// or MAXIT too small in betacf" on standard error, and the current value.
double betacf(const double& a, const double& b, const double& x, int maxit);
// I_x(a, b): the fraction at x below (a + 1)/(a + b + 2), else by symmetry at
// 1 - x. Exactly 0 at x = 0 and 1 at x = 1. An x outside [0, 1] writes "Bad x
// in routine betai" and goes on (the result is then not a number).
double betai(double a, double b, double x, int maxit);

// ---- Variables --------------------------------------------------------------------

// The continued fraction with its three partials from an exact reverse pass
// over the recurrence as run, recorded as one three-operand record. It stops
// when a step's factor is within 1e-9 of 1 and its partials in a, b and x,
// carried forward beside it, are within 1e-9 of 0 (with an integer b the value
// alone would stop early). Not converged after maxit steps: "a or b too big, or MAXIT too small in
// cumulative beta function routine", and the value and partials of the last step.
dvariable betacf(const dvariable& a, const dvariable& b, const dvariable& x, int maxit);
// I_x(a, b) as betai(double), through recorded operations and the fraction's record.
dvariable betai(dvariable a, dvariable b, dvariable x, int maxit);
// B(a, b) = exp(log Gamma(a) + log Gamma(b) - log Gamma(a + b)), recorded.
dvariable beta(const prevariable& a, const prevariable& b);

// ---- First-derivative type (partials in the shapes) ----------------------------

// log Gamma(z) by the nine-coefficient Lanczos series, for z >= 0.5.
df1_two_variable gammlnguts(const df1_two_variable& z);
// The series, or the reflection formula for a value of z below 0.5.
df1_two_variable gammln(const df1_two_variable& z);
// The continued fraction in this type: at most 150 steps, ending when a
// step's factor is within 1e-8 of 1 in value and in both partials (with an
// integer shape the value alone would stop early), small denominators
// replaced by the constant 1e-40. Not converged: "num interations exceeded "
// and the exit hook with status 1.
df1_two_variable betacf(const df1_two_variable& a, const df1_two_variable& b, double x);
// I_x(a, b) with its partials in a and b; the last argument is not used.
df1_two_variable betai(const df1_two_variable& a, const df1_two_variable& b, double x, int maxit);

// ---- Third-order type (partials in the shapes) -----------------------------------

// log Gamma(z) by the same series and reflection, to third order.
df3_two_variable gammln(const df3_two_variable& z);
// I_x(a, b) with its partials in a and b to third order: the same fraction,
// run until its steps are within 1e-14 of 1 in value and every partial, so
// that the partials are those of the converged function (at most 150 steps,
// then "num interations exceeded " and the exit hook with status 1).
df3_two_variable betai(const df3_two_variable& a, const df3_two_variable& b, double x);

// ---- Inverse -----------------------------------------------------------------------

// The x in [eps, 1 - eps] with (I_x - I_eps)/(I_(1-eps) - I_eps) = y, by Newton
// steps in the logit of x kept inside a shrinking bracket: at most 100, ending
// at a residual within 1e-12. A last residual above 1e-9 writes
// "inv_cumd_beta_stable: no convergence, residual " and its value on standard
// error. y outside [0, 1], a or b not positive, eps outside [0, 0.5) or any of
// them not a number: "Illegal value in inv_cumd_beta" and the exit hook with
// status 1.
double inv_cumd_beta_stable(double a, double b, double y, double eps);
// The same x as a variable, with dx/dy = 1 over the renormalised density and
// the implicit partials in a and b recorded as one three-operand record.
dvariable inv_cumd_beta_stable(const prevariable& a, const prevariable& b, const prevariable& y,
                               double eps);
