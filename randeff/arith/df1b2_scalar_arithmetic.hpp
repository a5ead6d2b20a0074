// Arithmetic of df1b2variables: sums, differences, products and quotients
// with variables and constants, negation and the absolute value. Each
// result is a new variable whose value and first derivatives are computed
// at once; the operation's record (sums.cpp, products.cpp, quotients.cpp)
// gives the replay passes the rest.
#pragma once

#include "df1b2/df1b2variable.hpp"

df1b2variable operator+(const df1b2variable& x, const df1b2variable& y);
df1b2variable operator-(const df1b2variable& x, const df1b2variable& y);
df1b2variable operator+(double c, const df1b2variable& x);
// c + x.
df1b2variable operator+(const df1b2variable& x, double c);

df1b2variable operator*(const df1b2variable& x, const df1b2variable& y);
df1b2variable operator*(double c, const df1b2variable& x);
df1b2variable operator*(const df1b2variable& x, double c);
// x (1/c), so x/0 multiplies by an infinite constant.
df1b2variable operator/(const df1b2variable& x, double c);
// c (1/x) and x (1/y).
df1b2variable operator/(double c, const df1b2variable& x);
df1b2variable operator/(const df1b2variable& x, const df1b2variable& y);
// -1 x.
df1b2variable operator-(const df1b2variable& x);
// x itself (a share of its block, nothing recorded) when x.u >= 0, else -1 x
// (also for a NaN value).
df1b2variable fabs(const df1b2variable& x);
