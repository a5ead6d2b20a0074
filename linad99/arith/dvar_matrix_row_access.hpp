// What the whole-matrix products and the transpose share: the values of a
// row (variable or constant) as a plain array of doubles indexed like the
// row, so the inner loops run over consecutive doubles, and the test that
// every row of a matrix covers the columns an operation reads, so that no
// cell beside a shorter row is ever touched. Private to arith/dvar_matrix_*.
#pragma once

#include "arith/dvar_matrix_by_rows.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "recording/saved_matrix_positions.hpp"

namespace matrix_rows_access {

using matrix_by_rows::column_max;
using matrix_by_rows::column_min;
using matrix_by_rows::rows_present;

// A cell is one double (value, or adjoint in the sweep), so a row's cells
// are an array of doubles with the row's own numbering.
static_assert(sizeof(double_and_int) == sizeof(double), "a cell is one double");

inline double* values_of(const dvar_vector& row) { return reinterpret_cast<double*>(row.get_va()); }
inline const double* values_of(const dvector& row) { return row.get_v(); }
// Row i's cells through a saved position (null for a row without storage).
inline double* cells_of(const matrix_position& p, int i) { return static_cast<double*>(p.ptr.elem(i)); }

// True when every row of m holds the columns lo..hi; an empty range asks
// nothing of the rows, and a matrix without rows has nothing to cover.
template <class Matrix>
bool rows_cover(const Matrix& m, int lo, int hi) {
  if (hi < lo || !rows_present(m)) return true;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    if (m.elem(i).indexmin() > lo || m.elem(i).indexmax() < hi) return false;
  }
  return true;
}

}  // namespace matrix_rows_access
