// Solving A x = b for a constant square matrix A and a constant right-hand
// side (a vector, or the columns of a matrix) by one blocked LU
// decomposition of a copy of A (factor_square, lu_block.hpp) and forward and
// back substitution. The vector form also gives log |det A| and its sign
// from the same factors. A and b
// are not changed; the solution carries A's first-row column range lb..ub.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// A whose rows are not lb..ub, each holding those columns, writes "Error
// matrix not square in solve()" and ends with status 1; a right-hand side
// without every index lb..ub (for a matrix: rows lb..ub, each holding the
// first row's columns) writes " Incompatible vector and matrix sizes in
// solve " and ends with status 1. A singular A (a row of zeros, or a pivot
// that is exactly 0) has no solution: "Error in matrix inverse -- matrix
// singular in inv(dmatrix)" and status 1. An empty A gives an empty x with
// log_det 0 and sign 1.
dvector solve(const dmatrix& a, const dvector& b, double& log_det, double& sign);
dvector solve(const dmatrix& a, const dvector& b);
// The same as solve(a, b).
dvector csolve(const dmatrix& a, const dvector& b);
// X with a X = b, columns those of b's first row; sign = the sign of det a.
// The third argument has no effect.
dmatrix solve(const dmatrix& a, const dmatrix& b, double, double& sign);
dmatrix solve(const dmatrix& a, const dmatrix& b);
