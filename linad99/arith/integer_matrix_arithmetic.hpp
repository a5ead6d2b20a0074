// Arithmetic, reductions and column access of the integer matrices imatrix
// and lmatrix. The column range of an imatrix is that of its first row; that
// of an lmatrix is the column range recorded in its shape. Sums wrap as
// machine integers do; nothing records derivatives. (The members
// imatrix::initialize and imatrix::fill_seqadd are defined with these.)
#pragma once

#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/lmatrix.hpp"
#include "containers/lvector.hpp"

// Rows over x's row range, columns over m's column range; x's column range
// must equal m's row range (else status 21). Element (i, j) is the dot product
// of row i of x and column j of m, both converted to dvector, truncated
// toward zero.
imatrix operator*(const imatrix& x, const imatrix& m);
// Over the row range, element i = m(i, i). A matrix that is not square ends
// the process with status 21 directly, not through the exit hook.
ivector diagonal(const imatrix& m);
// Rows over m's column range, columns over its row range.
imatrix trans(const imatrix& m);
// Over the column range, element j = the sum over the rows of m(i, j).
ivector colsum(const imatrix& m);
// Over the row range, element i = sum(m(i)).
ivector rowsum(const imatrix& m);
// The sum of the row sums.
int sum(const imatrix& m);
// The largest element; the matrix must have rows and they must not be empty.
int max(const imatrix& m);
// The sum over the rows of m(i, j), and column j as a vector over the row
// range; j outside the column range ends the run with status 1.
int colsum(const imatrix& m, int j);
ivector column(const imatrix& m, int j);

// The sum over the rows of each row's sum; 0 for an unallocated matrix.
long sum(const lmatrix& m);
// As for imatrix, with the column range recorded in the matrix.
lvector column(const lmatrix& m, int j);
long colsum(const lmatrix& m, int j);
