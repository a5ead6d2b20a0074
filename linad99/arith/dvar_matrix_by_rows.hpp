// The row-by-row pattern of the variable matrix arithmetic: the ranges it
// reads and the two ways a result takes its rows. With row shells each row
// becomes a holder of the row operation's temporary (nothing copied); with
// full allocation the rows are allocated first and the row results are
// copied in by the recorded vector assignment. Private to arith/dvar_matrix_*.
#pragma once

#include "arith/dmatrix_column_range.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"

namespace matrix_by_rows {

using ::column_max;
using ::column_min;
using ::rows_present;

// A matrix without rows (none in its range, or no row array) has no first
// row, so its column range is taken as the empty 1..0.
inline bool rows_present(const dvar_matrix& m) { return m.get_shape() && m.rowmax() >= m.rowmin(); }
inline int column_min(const dvar_matrix& m) { return rows_present(m) ? m.colmin() : 1; }
inline int column_max(const dvar_matrix& m) { return rows_present(m) ? m.colmax() : 0; }

// Whether the first row's columns span the row range.
inline bool is_square(const dvar_matrix& m) {
  return m.rowmin() == column_min(m) && m.rowmax() == column_max(m);
}

// Whether two operands can be read row by row together: both without rows,
// or both with the same row range and first rows over the same columns. The
// row range is tested as well as the first row so that no row outside an
// operand is ever read; later rows are tested by the row operation.
template <class X, class M>
bool same_outline(const X& x, const M& m) {
  if (rows_present(x) != rows_present(m)) return false;
  if (!rows_present(x)) return true;
  return x.rowmin() == m.rowmin() && x.rowmax() == m.rowmax() && x.colmin() == m.colmin() &&
         x.colmax() == m.colmax();
}

// Row i = row(m's row i), the result's row holding the temporary itself.
template <class M, class Row>
dvar_matrix map_rows_sharing(const M& m, Row row) {
  dvar_matrix result;
  if (!rows_present(m)) return result;
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result.elem(i) = row(m.elem(i));
  return result;
}

// Row i = row(m's row i) copied into a row allocated like m's row i, inside
// a level of the return-value ring.
template <class M, class Row>
dvar_matrix map_rows_copying(const M& m, Row row) {
  RETURN_ARRAYS_INCREMENT();
  dvar_matrix result;
  result.allocate(m);
  for (int i = result.rowmin(); i <= result.rowmax(); ++i) result.elem(i) = row(m.elem(i));
  RETURN_ARRAYS_DECREMENT();
  return result;
}

// Row i = row(x's row i, m's row i) as row shells, inside a level of the
// ring, once the operands are found to have the same outline (else the
// form's mismatch text and status 21).
template <class X, class M, class Row>
dvar_matrix combine_rows_sharing(const X& x, const M& m, const char* mismatch, Row row) {
  RETURN_ARRAYS_INCREMENT();
  dvar_matrix result;
  if (!same_outline(x, m)) {
    ad_fatal(mismatch, 21);
  } else if (rows_present(x)) {
    result.allocate(x.rowmin(), x.rowmax());
    for (int i = x.rowmin(); i <= x.rowmax(); ++i) result.elem(i) = row(x.elem(i), m.elem(i));
  }
  RETURN_ARRAYS_DECREMENT();
  return result;
}

}  // namespace matrix_by_rows
