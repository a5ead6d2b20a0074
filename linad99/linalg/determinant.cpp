// Determinants of constant matrices from one LU decomposition of a copy.
#include "linalg/determinant.hpp"

#include "containers/ivector.hpp"
#include "engine/exit_hooks.hpp"
#include "linalg/lu_decomposition.hpp"
#include "linalg/square_shape.hpp"

namespace {

// The LU factors of a copy of m (rows and columns over m's row range) and
// their parity; ends the run when m fails the square test.
dmatrix factor_copy(const dmatrix& m, double& d) {
  d = 1.0;
  if (!has_square_index_range(m)) {
    ad_fatal("Matrix not square in routine det()\n", 1);
    return dmatrix();
  }
  if (has_no_rows(m)) return dmatrix();
  const int lb = m.rowmin();
  const int ub = m.rowmax();
  dmatrix a(lb, ub, lb, ub);
  a = m;
  ivector indx(lb, ub);
  ludcmp_det(a, indx, d);
  return a;
}

}  // namespace

double det(const dmatrix& m) {
  double d;
  const dmatrix a = factor_copy(m, d);
  if (has_no_rows(a)) return d;
  double result = d;
  for (int j = a.rowmin(); j <= a.rowmax(); ++j) result *= a(j, j);
  return result;
}

double ln_det(const dmatrix& m, int& sign) {
  double d;
  const dmatrix a = factor_copy(m, d);
  return lu_log_abs_determinant(a, d, sign);
}
