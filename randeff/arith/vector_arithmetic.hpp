// Arithmetic of df1b2 vectors with constants, df1b2variables and constant
// vectors, and their dot products with constant vectors. Elementwise results
// are built by elementwise_result.hpp: each element is one recorded scalar
// operation, so the vectors write no records of their own. No operation
// checks that two operands' ranges match; the range is the one named.
#pragma once

#include "df1b2/df1b2vector.hpp"

class dvector;

// Over x's range, element i: x(i) c; c x(i); c + x(i); c + x(i); x(i) - c.
df1b2vector operator*(const df1b2vector& x, double c);
df1b2vector operator*(double c, const df1b2vector& x);
df1b2vector operator+(const df1b2vector& x, double c);
df1b2vector operator+(double c, const df1b2vector& x);
df1b2vector operator-(const df1b2vector& x, double c);
// -1 x.
df1b2vector operator-(const df1b2vector& x);
// Over x's range, element i: y x(i); y + x(i).
df1b2vector operator*(const df1b2vector& x, const df1b2variable& y);
df1b2vector operator*(const df1b2variable& y, const df1b2vector& x);
df1b2vector operator+(const df1b2vector& x, const df1b2variable& y);
df1b2vector operator+(const df1b2variable& y, const df1b2vector& x);
// Over d's range, element i: y d(i).
df1b2vector operator*(const df1b2variable& y, const dvector& d);
// sum_i x(i) d(i) over d's range; sum_i d(i) x(i) over x's range.
df1b2variable operator*(const df1b2vector& x, const dvector& d);
df1b2variable operator*(const dvector& d, const df1b2vector& x);
