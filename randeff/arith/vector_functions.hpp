// Elementwise functions of df1b2 vectors. Each result element is one
// recorded scalar operation on the matching elements (elementwise_result.hpp),
// so the vectors write no records of their own.
#pragma once

#include "df1b2/df1b2vector.hpp"

class dvector;

// Element i: pow(v(i), d); pow(v(i), w(i)) over w's range.
df1b2vector pow(const df1b2vector& v, double d);
df1b2vector pow(const df1b2vector& v, const df1b2vector& w);
df1b2vector square(const df1b2vector& v);
df1b2vector cube(const df1b2vector& v);
df1b2vector mfexp(const df1b2vector& v);
// Element i: v(i + 1) - v(i), over indexmin() .. indexmax() - 1.
df1b2vector first_difference(const df1b2vector& v);
// The values, over v's range.
dvector value(const df1b2vector& v);
// indexmax() - indexmin() + 1.
int size_count(const df1b2vector& v);
