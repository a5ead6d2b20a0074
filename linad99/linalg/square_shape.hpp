// The two square-shape checks of the dense linear algebra. Both look only at
// the row range and the first row, as the routines themselves read a matrix's
// range from there; a matrix without rows passes both (the empty range).
#pragma once

#include "containers/dmatrix.hpp"

// True when m has no rows to read a first row from.
inline bool has_no_rows(const dmatrix& m) { return !m.get_shape() || m.rowmax() < m.rowmin(); }

// The row range equals the column range of the first row.
inline bool has_square_index_range(const dmatrix& m) {
  if (has_no_rows(m)) return true;
  return m.rowmin() == m.colmin() && m.rowmax() == m.colmax();
}

// The number of rows equals the number of columns of the first row.
inline bool has_square_size(const dmatrix& m) {
  if (has_no_rows(m)) return true;
  return m.rowsize() == m.colsize();
}
