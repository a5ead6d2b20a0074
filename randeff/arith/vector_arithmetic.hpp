// Arithmetic of df1b2 vectors with constants, df1b2variables and constant
// vectors. Elementwise results are built by elementwise_result.hpp: each
// element is one recorded scalar operation, so the vectors write no records
// of their own.
#pragma once

#include "df1b2/df1b2vector.hpp"

// Element i: x(i) c, c x(i).
df1b2vector operator*(const df1b2vector& x, double c);
df1b2vector operator*(double c, const df1b2vector& x);
// -1 x.
df1b2vector operator-(const df1b2vector& x);
