// Cholesky factorisation of a symmetric positive-definite constant matrix: the
// lower-triangular L with L L' = M, read from M's lower triangle only. The
// forms differ in what a pivot that is not positive does. Every form first
// re-bases M itself to rows and columns from 1 (rows are shared, so every
// copy sees the new column numbering) and gives L M's original origins.
#pragma once

#include "containers/dmatrix.hpp"
#include "linalg/lower_triangular_dmatrix.hpp"

// A first row whose column count differs from the row count, or a row that
// does not hold the first row's columns, writes "Error in chol_decomp.
// Matrix not square" and ends with status 1 (before any re-basing), in every
// form.

// A pivot <= 0 writes "Error matrix not positive definite in choleski_decomp"
// and ends with status 1.
dmatrix choleski_decomp(const dmatrix& m);
// ierr = 0, or 1 without a message at the first pivot <= 0; the factor is
// then complete up to that row and zero where not computed.
dmatrix choleski_decomp_error(const dmatrix& m, int& ierr);
dmatrix choleski_decomp_positive(const dmatrix& m, int& ierr);
lower_triangular_dmatrix lower_triangular_choleski_decomp_positive(const dmatrix& m, int& ierr);
// The factor of -M, for a negative-definite Hessian M; failures as above.
dmatrix choleski_decomp_neghess_error(const dmatrix& m, int& ierr);
// Every pivot <= eps is raised to eps; never fails (eps should be positive).
dmatrix choleski_decomp_positive(const dmatrix& m, double eps);

// The same factorisation of an n x n block stored by rows at m, into room l
// of the same shape (written on and below the diagonal), for callers that
// factor many small blocks: false at the first pivot <= 0, where
// choleski_decomp_error sets ierr.
bool choleski_factor_block(int n, const double* m, double* l);
