// Comparisons of a df1b2variable's value with a number, 1 when they hold and
// 0 otherwise. Nothing is recorded: the number is never made a variable.
#pragma once

#include "df1b2/df1b2variable.hpp"

inline int operator==(const df1b2variable& x, double d) { return *x.u == d; }
inline int operator<(const df1b2variable& x, double d) { return *x.u < d; }
inline int operator<=(const df1b2variable& x, double d) { return *x.u <= d; }
inline int operator>(const df1b2variable& x, double d) { return *x.u > d; }
inline int operator>=(const df1b2variable& x, double d) { return *x.u >= d; }
inline int operator==(double d, const df1b2variable& x) { return d == *x.u; }
inline int operator<(double d, const df1b2variable& x) { return d < *x.u; }
inline int operator<=(double d, const df1b2variable& x) { return d <= *x.u; }
inline int operator>(double d, const df1b2variable& x) { return d > *x.u; }
inline int operator>=(double d, const df1b2variable& x) { return d >= *x.u; }
