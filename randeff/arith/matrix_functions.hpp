// Functions of df1b2 matrices: elementwise functions (each element one
// recorded scalar operation, rows keeping their own bounds), sums over rows
// and columns, a column, the transpose, the outer product of two vectors,
// the values and the element count.
#pragma once

#include "df1b2/df1b2matrix.hpp"

class dmatrix;

df1b2matrix exp(const df1b2matrix& m);
df1b2matrix mfexp(const df1b2matrix& m);
df1b2matrix square(const df1b2matrix& m);
df1b2matrix cos(const df1b2matrix& m);
df1b2matrix sin(const df1b2matrix& m);
df1b2matrix log(const df1b2matrix& m);
// Element j: the sum over the rows of m(i, j), j over the first row's column
// bounds (so a ragged matrix is summed over those columns in every row).
df1b2vector colsum(const df1b2matrix& m);
// Element i: the sum of m(i, j) over the first row's column bounds.
df1b2vector rowsum(const df1b2matrix& m);
// Element i: m(i, n); n outside the first row's column bounds ends the run.
df1b2vector column(const df1b2matrix& m, int n);
// Element (j, i): m(i, j), j over the first row's column bounds.
df1b2matrix trans(const df1b2matrix& m);
// Element (i, j): x(i) y(j).
df1b2matrix outer_prod(const df1b2vector& x, const df1b2vector& y);
// The values, rows with their own bounds.
dmatrix value(const df1b2matrix& m);
// The number of elements of all rows; 0 for a matrix without rows.
int size_count(const df1b2matrix& m);
