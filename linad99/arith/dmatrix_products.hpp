// Products of constant matrices with constant vectors and matrices, and the
// outer product of two vectors. Rows and columns follow the usual algebra;
// the column range of a matrix is that of its first row. Bound mismatches end
// the run with status 21. Nothing records derivatives.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// Over m's column range, element j = the sum over i of x(i) m(i, j); x's
// bounds must equal m's row range.
dvector operator*(const dvector& x, const dmatrix& m);
// Over m's row range, element i = the sum over j of m(i, j) x(j); x's bounds
// must equal m's column range.
dvector operator*(const dmatrix& m, const dvector& x);
// Rows over x's row range, columns over m's column range; x's column range
// must equal m's row range.
dmatrix operator*(const dmatrix& x, const dmatrix& m);

// The sum of m(i, j) n(i, j) over all elements, row by row from 0, in
// increasing column order. m and n must have the same row range and each
// pair of rows the same column range, else "matrix shapes unequal in double
// dot(const dmatrix& M,const dmatrix& N)" and status 1.
double dot(const dmatrix& m, const dmatrix& n);

// Rows over x's range, columns over y's range, element (i, j) = x(i) y(j).
dmatrix outer_prod(const dvector& x, const dvector& y);
