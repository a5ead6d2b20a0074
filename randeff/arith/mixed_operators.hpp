// Operators that combine one df1b2variable with a constant vector or with a
// df1b2 vector, and the quotients involving df1b2 vectors. Each result
// element is one recorded scalar operation (elementwise_result.hpp); the
// range is that of the vector operand named.
#pragma once

#include "df1b2/df1b2vector.hpp"

class dvector;

// Over d's range, element i: d(i) + y; d(i) + y; d(i) y; d(i) - y; y - d(i).
df1b2vector operator+(const df1b2variable& y, const dvector& d);
df1b2vector operator+(const dvector& d, const df1b2variable& y);
df1b2vector operator*(const dvector& d, const df1b2variable& y);
df1b2vector operator-(const dvector& d, const df1b2variable& y);
df1b2vector operator-(const df1b2variable& y, const dvector& d);
// Over x's range, element i: x(i) - y; y - x(i).
df1b2vector operator-(const df1b2vector& x, const df1b2variable& y);
df1b2vector operator-(const df1b2variable& y, const df1b2vector& x);
// Over x's range, element i: c / x(i); x(i) (1/c); y / x(i); x(i) / y.
df1b2vector operator/(double c, const df1b2vector& x);
df1b2vector operator/(const df1b2vector& x, double c);
df1b2vector operator/(const df1b2variable& y, const df1b2vector& x);
df1b2vector operator/(const df1b2vector& x, const df1b2variable& y);
// Over d's range, element i: d(i) / y.
df1b2vector operator/(const dvector& d, const df1b2variable& y);
