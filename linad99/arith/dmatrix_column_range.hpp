// The row and column ranges of a constant matrix as the matrix arithmetic
// reads them. The column range is that of the first row; a matrix without
// rows has none, so it is taken as the empty range 1..0 of an unallocated
// vector instead of being read through an absent row array.
#pragma once

#include "containers/dmatrix.hpp"

// True when the matrix has a row array with at least one row.
inline bool rows_present(const dmatrix& m) { return m.get_shape() && m.rowmax() >= m.rowmin(); }
inline int column_min(const dmatrix& m) { return rows_present(m) ? m.colmin() : 1; }
inline int column_max(const dmatrix& m) { return rows_present(m) ? m.colmax() : 0; }
