// The QL algorithm with implicit shifts for the eigenvalues of a symmetric
// tridiagonal matrix, and on request its eigenvectors by rotating a matrix
// that holds the tridiagonalising transformation. The vectors and the matrix
// are addressed from index 1; the eigenvalues are left unsorted, in the order
// in which the iteration settles them.
#pragma once

#include <cmath>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// In every form d (n = its size) and e must hold 1..n, and z, where it is
// rotated, rows 1..n each holding columns 1..n; otherwise "Error -- incorrect
// vector or matrix size passed to get_eigen" and status 1.

// |a| with the sign of b; b = 0 counts as positive.
inline double SIGN(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }
inline double SIGNV(double a, double b) { return SIGN(a, b); }

// d (the diagonal) becomes the eigenvalues; e (the sub-diagonal, e(i)
// coupling i-1 and i) is destroyed; z is not touched. More than
// 30 + 10 * (n / 100) steps for one eigenvalue write "Maximum number of
// iterations exceeded in dvector eigen(_CONST dmatrix& m)" and end with
// status 1.
void get_eigen(dvector& d, dvector& e, const dmatrix& z);
// The same with vectors: z, holding the transformation of tri_dagv, becomes
// the matrix whose column k is the eigenvector of d(k). The step limit is 30.
void get_eigenv(dvector& d, dvector& e, dmatrix& z);
// get_eigen in place on d and e; returns a vector sharing d's storage.
dvector get_eigen_values(dvector& d, dvector& e);
// QL with vectors on private copies of d and e (which stay unchanged), z
// rotated in place; returns the eigenvalues with d's bounds.
dvector get_eigen_values(const dvector& d, const dvector& e, dmatrix& z);
