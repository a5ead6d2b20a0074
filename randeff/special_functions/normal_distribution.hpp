// The standard normal distribution function of df1b2variables, plain and
// squeezed, each one recorded function with its first three derivatives, and
// the squeezed probability that the deviates pass to inverse distribution
// functions.
#pragma once

#include "df1b2/df1b2variable.hpp"

// Phi(x), as the constant cumd_norm gives it.
df1b2variable cumd_norm(const df1b2variable& x);
// (Phi(x) - 0.5) b + 0.5.
df1b2variable bounded_cumd_norm(const df1b2variable& x, double b);
// squeeze Phi(x) + shift by the recorded product and sum with constants, in
// the variable that held Phi(x).
df1b2variable squeezed_cumd_norm(const df1b2variable& x, double squeeze, double shift);
