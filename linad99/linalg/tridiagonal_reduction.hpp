// Householder reduction of a real symmetric matrix to tridiagonal form, the
// first stage of the symmetric eigenproblem. The matrix and both vectors are
// addressed from index 1; a is overwritten.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// d = the diagonal and e the sub-diagonal of the tridiagonal form (e(i)
// couples rows i-1 and i, e(1) = 0). A matrix whose row count differs from its
// first row's column count, that is not numbered from 1, or that has a row
// without the first row's columns writes "Error -- non square matrix passed to
// void tridag(_CONST dmatrix& m)"; d or e not over 1..n writes "Error --
// incorrect vector size passed to void tridag(_CONST dmatrix& m)"; both end
// with status 1.
void tri_dag(dmatrix& a, dvector& d, dvector& e);
// The same reduction, accumulating the orthogonal transformation: afterwards
// a holds Q with Q' A Q tridiagonal.
void tri_dagv(dmatrix& a, dvector& d, dvector& e);
