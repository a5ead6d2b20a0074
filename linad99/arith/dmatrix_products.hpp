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

// Rows over x's range, columns over y's range, element (i, j) = x(i) y(j).
dmatrix outer_prod(const dvector& x, const dvector& y);
