// The Cauchy distribution with scale sqrt(2): its distribution function and
// inverse for constants and variables, its density and log density. Pi is the
// rounded 3.1415927 throughout, so the distribution function and its inverse
// undo each other exactly and the density is the distribution function's slope.
#pragma once

#include "variables/prevariable.hpp"

// 0.5 + atan(x / sqrt(2)) / pi, with pi taken as 3.1415927.
double cumd_cauchy(const double& x);
// tan((p - 0.5) pi) sqrt(2), with the same pi.
double inv_cumd_cauchy(const double& p);
// 1 / (pi sqrt(2) (1 + x^2/2)), with pi sqrt(2) taken as 4.442883003792311
// (3.1415927 times sqrt 2).
double density_cauchy(const double& x);
// log of the density: -log(4.442883003792311 (1 + x^2/2)).
double log_density_cauchy(const double& x);

// The same formulas in recorded scalar operations.
dvariable cumd_cauchy(const prevariable& x);
dvariable inv_cumd_cauchy(const prevariable& p);
// cumd_cauchy with the arc tangent first copied into a variable of its own:
// the same value and slope, through one more recorded step.
dvariable kludge_cumd_cauchy(const prevariable& x);
