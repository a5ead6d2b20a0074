// Variable matrices rearranged or built from other shapes: the transpose
// (recorded as one entry), the matrix laid out as one vector and a vector
// folded into a matrix, one-column and one-row matrices, and the tensor
// product of two matrices, all composed of recorded vector and scalar copies
// and dot products. The constant one-column and one-row copies record nothing.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"

// Rows over m's column range, columns over m's row range, t(j, i) = m(i, j).
// Every row of m must cover its first row's columns, else status 21.
dvar_matrix trans(const dvar_matrix& m);
// The reverse step of trans.
void dfmattrans();

// Over 1..(number of elements): m's rows end to end in row order.
dvar_vector VEC(const dvar_matrix& m);
// Rows 1..n, columns 1..k, filled row by row from v's lower index on. When
// v's size is not n * k a message is printed and a zero matrix returned.
dvar_matrix MAT(const dvar_vector& v, int n, int k);

// Rows over v's range and the single column 1; the single row 1 and columns
// over v's range.
dvar_matrix column_vector(const dvar_vector& v);
dvar_matrix row_vector(const dvar_vector& v);
dmatrix column_vector(const dvector& v);
dmatrix row_vector(const dvector& v);

// Rows over a's row range, columns over b's row range; element (i, j) is the
// dot product of column i of a with column j of b (a' b for square operands
// over one range). Each operand's rows must lie inside its columns (else
// status 21) and the two row ranges must agree (the dot product's test).
dvar_matrix tensor_prod(const dvar_matrix& a, const dvar_matrix& b);
