// Eigenvalues and eigenvectors of a real symmetric constant matrix. The input
// is replaced by its symmetric part, copied and numbered from 1, reduced to
// tridiagonal form by Householder reflections and diagonalised by implicit
// QL. The caller's matrix is never changed. Results are numbered from 1 and
// not sorted: eigenvalue k and eigenvector column k belong together.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// A matrix whose row count differs from its first row's column count writes
// "Error -- non square matrix passed to dvector eigen(_CONST dmatrix& m)" and
// ends with status 1 in all three forms.

dvector eigenvalues(const dmatrix& m);
// Column k is the unit eigenvector of the k-th eigenvalue of the same run.
dmatrix eigenvectors(const dmatrix& m);
// The same; v is renumbered from 1 (the change stays) and receives the
// eigenvalues. A v of another size writes "incompatible sizes in vector and
// matrix passed to dmatrix eigenvector routine" and then fails the reduction's
// size test.
dmatrix eigenvectors(const dmatrix& m, dvector& v);
