// Matrix pieces of the tests of vector operations with matrix operands or
// results: a variable matrix cut from the point vector (each element a
// recorded scalar copy), and a weighted sum that reduces a matrix result to
// one scalar with a different weight for every element, so that each
// element's adjoint is told apart.
#pragma once

#include <fvar.hpp>

#include <vector>

namespace vector_matrix_cases {

// The weight of element (first row + r, first column of its row + c).
inline double matrix_weight(int r, int c) { return 1.0 + 0.5 * r + 0.25 * c * (r + 2); }

// sum_ij matrix_weight(i - rowmin, j - row i's first column) M(i, j), recorded.
inline dvariable matrix_weighted_sum(const dvar_matrix& M) {
  dvariable s = 0.0;
  for (int i = M.rowmin(); i <= M.rowmax(); ++i) {
    const dvar_vector& row = M.elem(i);
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) {
      s += matrix_weight(i - M.rowmin(), j - row.indexmin()) * row(j);
    }
  }
  return s;
}

// Rows rlb.., row r over columns clb..clb+ncols[r]-1, filled in row order
// from v's elements starting at from.
inline dvar_matrix matrix_of(const dvar_vector& v, int from, int rlb, int clb,
                             const std::vector<int>& ncols) {
  const int nr = static_cast<int>(ncols.size());
  ivector last(rlb, rlb + nr - 1);
  for (int r = 0; r < nr; ++r) last.elem(rlb + r) = clb + ncols[r] - 1;
  dvar_matrix m(rlb, rlb + nr - 1, clb, last);
  int k = from;
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < ncols[r]; ++c) m.elem(rlb + r, clb + c) = v(k++);
  }
  return m;
}

}  // namespace vector_matrix_cases
