// Elementary functions of a df1b2variable: each returns a new variable with
// the function's value and first derivatives, and records its first three
// derivatives for the replay passes. Arguments outside a function's domain
// give the floating-point results (infinities, NaN) without a message.
#pragma once

#include "df1b2/df1b2variable.hpp"

// Through the function object ADf1b2_sqrt.
df1b2variable sqrt(const df1b2variable& x);
df1b2variable log(const df1b2variable& x);
df1b2variable exp(const df1b2variable& x);
df1b2variable square(const df1b2variable& x);
// e^x on [-60, 60]; beyond, e^60 (1 + 2t)/(1 + t) with t = x - 60 above and
// e^-60 (1 + s)/(1 + 2s) with s = -x - 60 below, which join e^x with equal
// value and slope, keep increasing and stay finite (tending to 2 e^60 and
// e^-60 / 2).
df1b2variable mfexp(const df1b2variable& x);
df1b2variable sin(const df1b2variable& x);
df1b2variable cos(const df1b2variable& x);
df1b2variable asin(const df1b2variable& x);
// x^d, c^x and x^y (ln x and ln c are taken without checks).
df1b2variable pow(const df1b2variable& x, double d);
df1b2variable pow(double c, const df1b2variable& x);
df1b2variable pow(const df1b2variable& x, const df1b2variable& y);
