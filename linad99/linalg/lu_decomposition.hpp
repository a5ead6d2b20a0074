// In-place LU decomposition of constant square matrices by Crout's method with
// implicit row scaling and partial pivoting, and the back-substitution that
// uses it. The matrix's index range lb..ub is the column range of its first
// row; afterwards it holds U on and above the diagonal and the multipliers of
// the unit lower factor below it, in the rows as interchanged.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"

// indx(j) = the row exchanged with row j at step j; d = +-1, the parity of
// the interchanges. A row of zeros writes "Error in matrix inverse -- matrix
// singular in inv(dmatrix)" to standard error and goes on; an exact zero
// pivot becomes 1e-20.
void ludcmp(dmatrix& a, ivector& indx, double& d);
// As ludcmp, but indx is the permutation: row j of the factors came from row
// indx(j) of the input. An exact zero pivot becomes 1e-50.
void ludcmp_index(dmatrix& a, ivector& indx, double& d);
// As ludcmp (swap record), but a row of zeros silently sets d = 0. An exact
// zero pivot becomes 1e-50. The determinant routines use this form.
void ludcmp_det(dmatrix& a, ivector& indx, double& d);

// Solves A x = b from the factors and swap record of ludcmp; the solution is
// written into b's storage, which the caller's vector shares.
void lubksb(dmatrix a, const ivector& indx, dvector b);

// The log of the absolute product of the pivots of the factors a, and its
// sign given the parity d: +1 for d > 0.1, -1 for d < -0.1, else 0; each
// negative pivot flips it, and a pivot that is not a number makes it 0 and
// adds nothing.
double lu_log_abs_determinant(const dmatrix& a, double d, int& sign);
