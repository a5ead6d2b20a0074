// The variable band substitutions. The forward solve computes on the cells'
// values, saves the factor's diagonals, b and the positions, and pushes one
// entry whose routine recomputes x and the sums from the saved values; the
// back solve is built from recorded scalar operations inside a level of the
// ring of temporaries, so the caller's temporaries survive.
#include "linalg/dvar_banded_solve.hpp"

#include "arith/min_max.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "engine/return_arrays.hpp"
#include "linalg/band_bounds.hpp"
#include "linalg/banded_cholesky_steps.hpp"
#include "recording/record.hpp"

using namespace recording;

namespace {

constexpr record band_solve_record{
    "rt", values, variable_matrix_position, values, vector_position, vector_position, "ww"};

// Saved values of a band numbered by index: element (i, k) on diagonal i - k.
struct saved_factor {
  const saved_rows<double>& l;
  int row_min;
  double operator()(int i, int k) const { return l.row(row_min + i - k)[i]; }
};

}  // namespace

// x(i) = (b(i) - s(i)) / L(i, i), s(i) = sum_{i-bw<k<i} L(i, k) x(k)
// dx(i)/db(i) = 1 / L(i, i), dx(i)/dL(i, i) = -x(i) / L(i, i), dx(i)/dx(k) = -L(i, k) / L(i, i)
dvar_vector solve(const banded_lower_triangular_dvar_matrix& l, const dvar_vector& b) {
  if (!substitution_bounds_match(l, b, " Incompatible vector and matrix sizes in solve \n"))
    return dvar_vector();
  const int m0 = l.indexmin(), m1 = l.indexmax(), bw = l.bandwidth();
  dvar_vector x(m0, m1);
  const int w = banded_cholesky_steps::working_width(m1 - m0 + 1, bw);
  const banded_cholesky_steps::diagonal_values lv(l.diagonals(), m0, w);
  for (int i = 0; i <= m1 - m0; ++i) {
    double s = 0.0;
    for (int k = banded_cholesky_steps::first_column(i, w); k < i; ++k) s += lv(i, k) * x.elem_value(m0 + k);
    x.elem_value(m0 + i) = (b.elem_value(m0 + i) - s) / lv(i, i);
  }
  band_solve_record.save(l.diagonals(), l.diagonals(), b, b, x);
  record_entry(dfbltsolve);
  return x;
}

void dfbltsolve() {
  const auto [lv, lpos, b, bpos, xpos] = band_solve_record.restore();
  const int m0 = lpos.row_max < lpos.row_min ? 1 : lpos.lb.elem(lpos.row_min);
  const int m1 = lpos.row_max < lpos.row_min ? 0 : lpos.ub.elem(lpos.row_min);
  const int bw = lpos.row_max - lpos.row_min + 1;
  const saved_factor lf{lv, lpos.row_min};
  // x and s(i) again, on the saved values.
  dvector x(m0, m1), s(m0, m1);
  for (int i = m0; i <= m1; ++i) {
    double t = 0.0;
    for (int k = max(m0, i - bw + 1); k < i; ++k) t += lf(i, k) * x.elem(k);
    s.elem(i) = t;
    x.elem(i) = (b[i] - t) / lf(i, i);
  }
  // The adjoints of x are used up in place, from the last element down; those
  // of L and b are added where they lie.
  const banded_cholesky_steps::diagonal_values dl(lpos, 0, min(bw, m1 - m0 + 1));
  double_and_int* const dx = xpos.va;
  for (int i = m1; i >= m0; --i) {
    const double lii = lf(i, i);
    const double dxi = dx[i].x;
    dx[i].x = 0.0;
    bpos.va[i].x += dxi / lii;
    const double ds = -dxi / lii;
    dl(i, i) -= dxi * (b[i] - s.elem(i)) / (lii * lii);
    for (int k = i - 1; k >= max(m0, i - bw + 1); --k) {
      dl(i, k) += ds * x.elem(k);
      dx[k].x += ds * lf(i, k);
    }
  }
}

// x(i) = (y(i) - sum_{i<j<i+bw} L(j, i) x(j)) / L(i, i), i decreasing; every
// operation is a recorded scalar one.
dvar_vector solve_trans(const banded_lower_triangular_dvar_matrix& l, const dvector& y) {
  if (!substitution_bounds_match(l, y, "incompatible size in solve_trans\n")) return dvar_vector();
  const int m0 = l.indexmin(), m1 = l.indexmax(), bw = l.bandwidth();
  RETURN_ARRAYS_INCREMENT();
  dvar_vector x(m0, m1);
  for (int i = m1; i >= m0; --i) {
    dvariable s = 0.0;
    for (int j = i + 1; j <= min(m1, i + bw - 1); ++j) s += l(j, i) * x(j);
    x(i) = (y(i) - s) / l(i, i);
  }
  RETURN_ARRAYS_DECREMENT();
  return x;
}
