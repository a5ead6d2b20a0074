// Eigenvectors of a symmetric variable matrix with exact derivatives: the
// Householder reduction and the QL iteration of the constant eigenproblem,
// run on variables so that every arithmetic step is a recorded scalar
// operation and the reverse sweep replays them. The derivatives exist where
// the eigenvalues are distinct. Where an eigenvalue is repeated its
// eigenvectors are not differentiable functions of the matrix (any basis of
// its eigenspace will do): the sweep then gives the finite derivatives of
// the path the iteration happened to take (none at all for a diagonal
// matrix, which needs no step), not those of any eigenvector function.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "variables/prevariable.hpp"

// The input's symmetric part (M + M') / 2 numbered from 1, diagonalised:
// column k of the result (rows and columns 1..n) is the unit eigenvector of
// the k-th eigenvalue in the order the iteration leaves them (not sorted).
// A matrix whose row count differs from its first row's column count, or
// with a row that does not hold the first row's columns, writes "Error --
// non square matrix passed to dvector eigen(_CONST dmatrix& m)" and ends
// with status 1, before anything is recorded.
dvar_matrix eigenvectors(const dvar_matrix& m);

// The reduction with the transformation accumulated, as the constant
// tri_dagv: a (rows and columns 1..n) becomes Q, d and e (1..n) the
// tridiagonal form. A matrix not n x n from 1 writes "Error -- non square
// matrix passed to void tridag(_CONST dvar_matrix& m)", d or e not over 1..n
// "Error -- incorrect vector size passed to void tridag(_CONST dmatrix& m)";
// both end with status 1.
void tri_dagv(dvar_matrix& a, dvar_vector& d, dvar_vector& e);
// The QL iteration with vectors, as the constant get_eigenv (at most 30
// steps for one eigenvalue): d becomes the eigenvalues and z, holding Q, the
// eigenvectors. Arguments of other sizes end as the constant form's do.
void get_eigenv(dvar_vector& d, dvar_vector& e, dvar_matrix& z);
// fabs(a) with the sign of b's value (b = 0 counts as positive).
dvariable SIGNV(const prevariable& a, const prevariable& b);
