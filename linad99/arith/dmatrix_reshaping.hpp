// Constant matrices rearranged or built from other shapes: the transpose, a
// matrix laid out as one vector (VEC) and a vector folded into a matrix (MAT),
// and the identity matrix. Nothing records derivatives.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// Rows over m's column range (the first row's), columns over m's row range;
// element (j, i) = m(i, j).
dmatrix trans(const dmatrix& m);
// Over 1..(number of elements): the rows laid end to end in row order.
dvector VEC(const dmatrix& m);
// Rows 1..n, columns 1..k, filled row by row from v's lower index on. When
// v's size is not n * k a message is printed and a zero matrix returned.
dmatrix MAT(const dvector& v, int n, int k);
// Rows and columns lo..hi: 1 on the diagonal, 0 elsewhere.
dmatrix identity_matrix(int lo, int hi);
