// Lower-triangular df1b2 matrices: the log-determinant and the solves with
// L and its transpose, and the Cholesky factor that yields them, all on
// recorded operations.
#pragma once

#include "df1b2/df1b2matrix.hpp"

// sum log |L(i, i)|; sgn := the sign of the product of the diagonal.
df1b2variable lower_triangular_ln_det(const df1b2matrix& L, int& sgn);
df1b2variable lower_triangular_ln_det(const df1b2matrix& L);
// x with L x = y, and x with L' x = y. Bounds of L's rows and of y that
// differ write " Incompatible vector and matrix sizes in solve " (and
// "incompatible size in solve_trans") on standard error; status 1.
df1b2vector lower_triangular_solve(const df1b2matrix& L, const df1b2vector& y);
df1b2vector lower_triangular_solve_trans(const df1b2matrix& L, const df1b2vector& y);
// The lower-triangular L with L L' = M, zero above the diagonal. Rows and
// columns must start at the same index and M be square; a diagonal value
// not above 0 before its square root writes "Error matrix not positive
// definite in choleski_decomp" on standard error; status 1 in each case.
df1b2matrix choleski_decomp(const df1b2matrix& M);
