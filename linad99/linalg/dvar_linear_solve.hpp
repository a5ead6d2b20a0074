// Solving A x = b for a variable square matrix and a variable right-hand
// side, recorded as one entry: the values are factored once and substituted
// on doubles, and the routine takes the adjoints of x and of log |det A|
// into A and b from the kept factors: one solve with the transposed factors
// and one outer product, and A^-T only when log |det A| has an adjoint. The
// log-determinant comes from the same factors, so a Gaussian log-likelihood
// needs one factorisation.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "variables/prevariable.hpp"

// x over lb..ub, A's first-row column range; log_det = log |det A| (a
// variable whose adjoint reaches A) and sign = +-1 (no derivative). A whose
// rows are not lb..ub, each holding those columns, writes "Error matrix not
// square in solve()" and ends with status 1; b without every index lb..ub
// writes " Incompatible vector and matrix sizes in solve " and ends with
// status 1. A singular A (a row of zeros, or a pivot that is exactly 0) has
// no solution: "Error in matrix inverse -- matrix singular in
// solve(dvar_dmatrix)" and status 1. An empty A gives an empty x, log_det 0
// and sign 1.
dvar_vector solve(const dvar_matrix& a, const dvar_vector& b, prevariable& log_det, prevariable& sign);
dvar_vector solve(const dvar_matrix& a, const dvar_vector& b);

void dmdv_solve();
