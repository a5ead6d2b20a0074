// The regularised incomplete beta function I_x(a, b) of df1b2 shapes a and
// b at a constant x, with its continued fraction by the modified Lentz
// method; every step is a recorded operation, so the derivatives in a and b
// are those of the computed fraction.
#pragma once

#include "df1b2/df1b2variable.hpp"

// The continued fraction of I_x(a, b), at most maxit steps (each an even and
// an odd term); an unconverged fraction (or maxit < 1) writes "a or b too
// big, or MAXIT too small in betacf" on standard error and gives the current
// value.
df1b2variable betacf(const df1b2variable& a, const df1b2variable& b, double x, int maxit);
// I_x(a, b); an x outside [0, 1] writes "Bad x in routine betai" on standard
// error and the computation goes on with it.
df1b2variable betai(const df1b2variable& a, const df1b2variable& b, double x, int maxit);
