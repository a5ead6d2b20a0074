// The log-determinant of a symmetric positive-definite variable matrix
// through its Cholesky factor L: log det M = 2 sum_i log L(i, i), one
// gradient-stack entry whose routine recomputes the factor from the saved
// values. Only the lower triangle is read, so for a symmetric matrix stored
// in full the derivative with respect to an element (i, j) below the
// diagonal is 2 (M^-1)(i, j), on the diagonal (M^-1)(i, i), and 0 above.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "variables/prevariable.hpp"

// A first row whose column count differs from the row count, or a row that
// does not hold the first row's columns, writes "Error in chol_decomp. Matrix
// not square" and ends with status 1. A matrix that is not positive definite
// ends with status 1 after "Error matrix not positive definite in
// choleski_decomp" (its first pivot, also the element of a 1 x 1 matrix) or
// "Error matrix not positive definite in ln_det_choleski" (a later one). A
// 1 x 1 matrix gives the recorded logarithm of its element.
dvariable ln_det_choleski(const dvar_matrix& m);
// The same with ierr = 0, except that a matrix that is not positive definite
// gives ierr = 1 and a new variable 0 that depends on nothing.
dvariable ln_det_choleski_error(const dvar_matrix& m, int& ierr);
void df_ln_det_choleski();
