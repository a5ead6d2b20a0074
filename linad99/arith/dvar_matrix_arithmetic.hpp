// Arithmetic of variable matrices with constant matrices, variable matrices
// and scalars, and the symmetrised copy. Nothing here has a derivative
// routine of its own: each operation works row by row and the vector (or,
// for symmetrize, scalar) operations it calls record the derivatives. Every
// result has the row range and, row by row, the column ranges of its matrix
// operand. The compound assignments are members of dvar_matrix.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "variables/prevariable.hpp"

// ---- Sums and differences of two matrices --------------------------------------
// Row i = x(i) + m(i) (or - m(i)), each row holding the vector operation's
// result. Both operands must have the same row range and first rows over the
// same columns, else the form's message and status 21; a later pair of rows
// with other bounds ends the run through the vector operation (status 1).
dvar_matrix operator+(const dvar_matrix& x, const dmatrix& m);
dvar_matrix operator+(const dmatrix& x, const dvar_matrix& m);
dvar_matrix operator+(const dvar_matrix& x, const dvar_matrix& m);
dvar_matrix operator-(const dvar_matrix& x, const dmatrix& m);
dvar_matrix operator-(const dmatrix& x, const dvar_matrix& m);
dvar_matrix operator-(const dvar_matrix& x, const dvar_matrix& m);

// ---- Elementwise products and quotients of two matrices ------------------------
// Row i = elem_prod (elem_div) of the rows i, with the tests of the sums.
dvar_matrix elem_prod(const dvar_matrix& x, const dvar_matrix& m);
dvar_matrix elem_prod(const dvar_matrix& x, const dmatrix& m);
dvar_matrix elem_prod(const dmatrix& x, const dvar_matrix& m);
dvar_matrix elem_div(const dvar_matrix& x, const dvar_matrix& m);
dvar_matrix elem_div(const dvar_matrix& x, const dmatrix& m);
dvar_matrix elem_div(const dmatrix& x, const dvar_matrix& m);

// ---- Products with a scalar ----------------------------------------------------
// These three allocate the result like m and copy each row product in.
dvar_matrix operator*(const prevariable& x, const dmatrix& m);
dvar_matrix operator*(const dvar_matrix& m, double d);
dvar_matrix operator*(double d, const dvar_matrix& m);
// Every element times the variable scalar; the rows hold the row products.
dvar_matrix operator*(const dvar_matrix& m, const prevariable& x);
dvar_matrix operator*(const prevariable& x, const dvar_matrix& m);

// ---- Sums and differences with a scalar ------------------------------------------
// Row i = x + m(i) (x - m(i)), m(i) first made a variable vector (a recorded
// initialisation).
dvar_matrix operator+(const dvariable& x, const dmatrix& m);
dvar_matrix operator-(const dvariable& x, const dmatrix& m);
// The scalar added to, or subtracted from, every element, or every element
// subtracted from the scalar.
dvar_matrix operator+(const dvar_matrix& m, const dvariable& x);
dvar_matrix operator+(const dvariable& x, const dvar_matrix& m);
dvar_matrix operator-(const dvar_matrix& m, const dvariable& x);
dvar_matrix operator-(const dvariable& x, const dvar_matrix& m);
dvar_matrix operator+(double d, const dvar_matrix& m);
dvar_matrix operator-(double d, const dvar_matrix& m);

// ---- Quotients with a scalar ---------------------------------------------------
// Row i = m(i) / s, or s / m(i) elementwise; a constant m is first made a
// variable vector row by row.
dvar_matrix operator/(const dvar_matrix& m, double d);
dvar_matrix operator/(const dvar_matrix& m, const prevariable& x);
dvar_matrix operator/(const dmatrix& m, const prevariable& x);
dvar_matrix operator/(double d, const dvar_matrix& m);
dvar_matrix operator/(const prevariable& x, const dvar_matrix& m);
dvar_matrix operator/(const prevariable& x, const dmatrix& m);

// ---- Symmetrised copy ------------------------------------------------------------
// A square matrix whose element (i, j) is the mean of m(i, j) and m(j, i),
// the diagonal copied. m must be square (first row's columns = row range),
// else " Non square matrix passed to dmatrix symmetrize" and status 1.
dvar_matrix symmetrize(const dvar_matrix& m);
