// The constant triangular solves. A zero on the diagonal is not tested: the
// division then gives an infinite or undefined value, as for any quotient.
#include "linalg/triangular_solve.hpp"

#include "engine/exit_hooks.hpp"

namespace {

bool bounds_match(const dmatrix& l, const dvector& b) {
  return l.rowmin() == b.indexmin() && l.rowmax() == b.indexmax();
}

// x(i) = (b(i) - sum_{j<i} L(i,j) x(j)) / L(i,i), i increasing.
dvector forward_substitution(const dmatrix& l, const dvector& b) {
  if (!bounds_match(l, b)) {
    ad_fatal(" Incompatible vector and matrix sizes in solve \n", 1);
    return dvector();
  }
  const int min = l.rowmin(), max = l.rowmax();
  if (max < min) return dvector();
  dvector x(min, max);
  x(min) = b(min) / l(min, min);
  for (int i = min + 1; i <= max; ++i) {
    double s = 0.0;
    for (int j = min; j < i; ++j) s += l(i, j) * x(j);
    x(i) = (b(i) - s) / l(i, i);
  }
  return x;
}

// x(i) = (b(i) - sum_{j>i} L(j,i) x(j)) / L(i,i), i decreasing.
dvector back_substitution(const dmatrix& l, const dvector& b) {
  if (!bounds_match(l, b)) {
    ad_fatal("incompatible size in solve_trans\n", 1);
    return dvector();
  }
  const int min = l.rowmin(), max = l.rowmax();
  if (max < min) return dvector();
  dvector x(min, max);
  for (int i = max; i >= min; --i) {
    double s = 0.0;
    for (int j = i + 1; j <= max; ++j) s += l(j, i) * x(j);
    x(i) = (b(i) - s) / l(i, i);
  }
  return x;
}

}  // namespace

dvector solve(const lower_triangular_dmatrix& t, const dvector& b) { return forward_substitution(t, b); }

dvector solve_trans(const lower_triangular_dmatrix& t, const dvector& b) { return back_substitution(t, b); }

dvector lower_triangular_solve(const dmatrix& m, const dvector& b) { return forward_substitution(m, b); }

dvector lower_triangular_solve_trans(const dmatrix& m, const dvector& b) { return back_substitution(m, b); }
