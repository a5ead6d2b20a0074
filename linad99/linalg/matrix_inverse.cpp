// Inverse of a constant matrix: LU factors of a copy, then A x = e_j solved
// for every column j of the identity.
#include "linalg/matrix_inverse.hpp"

#include <iostream>

#include "containers/ivector.hpp"
#include "linalg/lu_decomposition.hpp"
#include "linalg/square_shape.hpp"

namespace {

// A copy of m over its row range in both directions. Elements outside a
// row's own columns (possible only for a matrix that fails the square test)
// are never read and stand as 0.
dmatrix square_copy(const dmatrix& m, int lb, int ub) {
  dmatrix a(lb, ub, lb, ub);
  for (int i = lb; i <= ub; ++i) {
    const dvector& row = m(i);
    for (int j = lb; j <= ub; ++j) {
      a(i, j) = (j >= row.indexmin() && j <= row.indexmax()) ? row(j) : 0.0;
    }
  }
  return a;
}

// Factors a square copy of m and fills y column by column from the factors.
// Returns the parity of the decomposition through d.
dmatrix invert(const dmatrix& m, dmatrix& factors, double& d) {
  d = 1.0;
  if (has_no_rows(m)) return dmatrix();
  if (!has_square_index_range(m)) {
    std::cerr << " Error in dmatrix inv(_CONST dmatrix&) -- matrix not square \n";
  }
  const int lb = m.rowmin();
  const int ub = m.rowmax();
  factors = square_copy(m, lb, ub);
  ivector indx(lb, ub);
  ludcmp(factors, indx, d);
  dmatrix y(lb, ub, lb, ub);
  dvector e(lb, ub);
  for (int j = lb; j <= ub; ++j) {
    e.initialize();
    e(j) = 1.0;
    lubksb(factors, indx, e);
    for (int i = lb; i <= ub; ++i) y(i, j) = e(i);
  }
  return y;
}

}  // namespace

dmatrix inv(const dmatrix& m) {
  dmatrix factors;
  double d;
  return invert(m, factors, d);
}

dmatrix inv(const dmatrix& m, double& log_det, int& sign) {
  log_det = 0.0;
  dmatrix factors;
  double d;
  dmatrix y = invert(m, factors, d);
  log_det = lu_log_abs_determinant(factors, d, sign);
  return y;
}
