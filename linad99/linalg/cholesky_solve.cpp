// The Cholesky solvers: L from the error-flag factorisation, then L y = b and
// L' x = y.
#include "linalg/cholesky_solve.hpp"

#include "linalg/cholesky.hpp"
#include "linalg/triangular_solve.hpp"

namespace {

dvector solve_with_factor(const dmatrix& l, dvector& b, int ierr) {
  if (ierr == 1) return b;
  const dvector y = lower_triangular_solve(l, b);
  return lower_triangular_solve_trans(l, y);
}

}  // namespace

dvector choleski_solve_error(dmatrix m, dvector& b, int& ierr) {
  const dmatrix l = choleski_decomp_error(m, ierr);
  return solve_with_factor(l, b, ierr);
}

dvector choleski_solve_neghess_error(dmatrix m, dvector& b, int& ierr) {
  const dmatrix l = choleski_decomp_neghess_error(m, ierr);
  return solve_with_factor(l, b, ierr);
}
