// In-place LU decomposition of constant square matrices by Crout's method with
// implicit row scaling and partial pivoting, and the back-substitution that
// uses it. The matrix's index range lb..ub is the column range of its first
// row; afterwards it holds U on and above the diagonal and the multipliers of
// the unit lower factor below it, in the rows as interchanged.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"

// What a decomposition writes for a row of zeros, and what the routines
// built on it write for a singular matrix where they have no text of their own.
inline constexpr char singular_matrix_text[] = "Error in matrix inverse -- matrix singular in inv(dmatrix)\n";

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

// How the permutation form (lu_block.hpp) used by the solves, the inverse
// and the determinants of variable matrices meets a singular matrix. Its
// message is written for every row of zeros; a fatal rule also writes it for a pivot
// that is exactly 0 and then ends the run with status 1 (neither has a
// solution). Otherwise a row of zeros takes zero_row_scale as its scale
// (infinity keeps it from ever being the pivot row) and an exact zero pivot
// becomes 1e-20.
struct singular_rule {
  const char* message;
  bool fatal;
  double zero_row_scale;
};
struct lu_outcome {
  bool ended = false;     // a fatal rule met a singular matrix (the exit hook returned)
  bool zero_row = false;  // a row of zeros was met
  bool zero_pivot = false;  // an exact zero pivot was met (and replaced, unless the rule is fatal)
};

// Solves A x = b from the factors and swap record of ludcmp; the solution is
// written into b's storage, which the caller's vector shares.
void lubksb(dmatrix a, const ivector& indx, dvector b);
// The log of the absolute product of the pivots of the factors a, and its
// sign given the parity d: +1 for d > 0.1, -1 for d < -0.1, else 0; each
// negative pivot flips it, and a pivot that is not a number makes it 0 and
// adds nothing.
double lu_log_abs_determinant(const dmatrix& a, double d, int& sign);
