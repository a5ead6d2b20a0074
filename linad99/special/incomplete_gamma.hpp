// The regularised lower incomplete gamma function
//   P(a, x) = (1/Gamma(a)) int_0^x t^(a-1) e^(-t) dt,
// the distribution function of the gamma distribution with shape a and unit
// scale: by its series below x = a + 1, by its continued fraction (modified
// Lentz) from there on, each stopped at a relative change below 1e-9 or after
// 100 terms. Both converge within the 100 terms for shapes up to about 250
// (for every x); beyond, a message says so and the partial result is returned.
// Messages go to standard error and the computation goes on.
#pragma once

#include "special/df3_two_variable.hpp"

// result = P(a, x) by the series; lg receives gammln(a). x = 0 gives 0;
// x < 0 gives 0 with "x less than 0 in routine gser".
void gser(double& result, double a, double x, double& lg);
// result = 1 - P(a, x) by the continued fraction; lg receives gammln(a).
void gcf(double& result, double a, double x, double& lg);
// P(a, x); x < 0 or a <= 0 is reported ("Invalid arguments in routine gammp")
// and the computation goes on.
double gammp(double a, double x);
// P(a, x) with the point first: gammp(a, x).
double cumd_gamma(double x, double a);
// P(a, x) with its partials up to third order in whatever two variables x and
// a carry, by the same series and continued fraction in df3_two_variable
// arithmetic. They run on until the partials have settled as well as the
// value (up to 150 terms), so the value agrees with cumd_gamma's on the
// values to a few times 1e-9.
df3_two_variable cumd_gamma(const df3_two_variable& x, const df3_two_variable& a);
