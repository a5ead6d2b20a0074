// Reductions of constant matrices: the total, row and column sums, the
// squared and plain Frobenius norms, the trace and the mean. The column range
// of a matrix is that of its first row. Sums are added in increasing index
// order starting from 0.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// The sum of the row sums.
double sum(const dmatrix& m);
// Over the column range, element j = the sum over the rows of m(i, j).
dvector colsum(const dmatrix& m);
// Over the row range, element i = the sum of row i.
dvector rowsum(const dmatrix& m);
// The sum over the rows of m(i, col); col must lie in the column range
// (else status 1).
double colsum(const dmatrix& m, int col);
// The sum over the rows of norm2 of each row, and its square root.
double norm2(const dmatrix& m);
double norm(const dmatrix& m);
// The sum of m(i, i) over the column range; the matrix must be square
// (else status 1).
double trace(const dmatrix& m);
// sum(m) divided by the number of elements; NaN for an empty matrix.
double mean(const dmatrix& m);
