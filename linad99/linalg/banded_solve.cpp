// The constant band solves. The substitutions sum over the band only; a zero
// on the diagonal is not tested, as in the dense triangular solves.
#include "linalg/banded_solve.hpp"

#include "arith/dmatrix_reshaping.hpp"
#include "arith/min_max.hpp"
#include "linalg/band_bounds.hpp"
#include "linalg/banded_cholesky.hpp"

// x(i) = (b(i) - sum_{i-bw<k<i} L(i,k) x(k)) / L(i,i), i increasing
dvector solve(const banded_lower_triangular_dmatrix& l, const dvector& b) {
  if (!substitution_bounds_match(l, b, " Incompatible vector and matrix sizes in solve \n")) return dvector();
  const int m0 = l.indexmin(), m1 = l.indexmax(), bw = l.bandwidth();
  dvector x(m0, m1);
  for (int i = m0; i <= m1; ++i) {
    double s = 0.0;
    for (int k = max(m0, i - bw + 1); k < i; ++k) s += l(i, k) * x.elem(k);
    x.elem(i) = (b.elem(i) - s) / l(i, i);
  }
  return x;
}

// x(j) = (b(j) - sum_{j<k<j+bw} L(k,j) x(k)) / L(j,j), j decreasing
dvector solve_trans(const banded_lower_triangular_dmatrix& l, const dvector& b) {
  if (!substitution_bounds_match(l, b, "incompatible size in solve_trans\n")) return dvector();
  const int m0 = l.indexmin(), m1 = l.indexmax(), bw = l.bandwidth();
  dvector x(m0, m1);
  for (int j = m1; j >= m0; --j) {
    double s = 0.0;
    for (int k = j + 1; k <= min(m1, j + bw - 1); ++k) s += l(k, j) * x.elem(k);
    x.elem(j) = (b.elem(j) - s) / l(j, j);
  }
  return x;
}

// S x = b: L y = b, L' x = y with L L' = S
dvector solve(const banded_symmetric_dmatrix& s, const dvector& b, int& ierr) {
  const banded_lower_triangular_dmatrix l = choleski_decomp(s, ierr);
  // b is numbered as S for the substitutions and given its own origin back.
  dvector& rhs = const_cast<dvector&>(b);
  const int b0 = rhs.indexmin();
  if (l.diagonals().get_shape()) rhs.shift(l.indexmin());
  const dvector x = solve_trans(l, solve(l, rhs));
  rhs.shift(b0);
  return x;
}

dvector solve(const banded_symmetric_dmatrix& s, const dvector& b) {
  int ierr = 0;
  return solve(s, b, ierr);
}

// Column j of X solves S x = column j of B.
dmatrix solve(const banded_symmetric_dmatrix& s, const dmatrix& b, int& ierr) {
  ierr = 0;
  const dmatrix bt = trans(b);
  const banded_lower_triangular_dmatrix l = choleski_decomp(s, ierr);
  dmatrix r(bt.rowmin(), bt.rowmax());
  for (int i = bt.rowmin(); i <= bt.rowmax(); ++i) r.elem(i) = solve_trans(l, solve(l, bt.elem(i)));
  return trans(r);
}

dmatrix solve(const banded_symmetric_dmatrix& s, const dmatrix& b) {
  int ierr = 0;
  return solve(s, b, ierr);
}
