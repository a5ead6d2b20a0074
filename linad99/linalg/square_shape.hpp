// The shape checks of the dense linear algebra, for constant and variable
// matrices alike. The square checks look only at the row range and the first
// row, as the routines themselves read a matrix's range from there; a matrix
// without rows passes them (the empty range). The cover check keeps a routine
// that addresses every row by the first row's columns inside each row; the
// square check asks what a routine that reads the square lb..ub x lb..ub,
// rows and columns alike, needs of every row.
#pragma once

// True when m has no rows to read a first row from.
template <class Matrix>
bool has_no_rows(const Matrix& m) {
  return !m.get_shape() || m.rowmax() < m.rowmin();
}

// The row range equals the column range of the first row.
template <class Matrix>
bool has_square_index_range(const Matrix& m) {
  if (has_no_rows(m)) return true;
  return m.rowmin() == m.colmin() && m.rowmax() == m.colmax();
}

// The number of rows equals the number of columns of the first row.
template <class Matrix>
bool has_square_size(const Matrix& m) {
  if (has_no_rows(m)) return true;
  return m.rowsize() == m.colsize();
}

// Every row holds at least the columns of the first row.
template <class Matrix>
bool rows_cover_first_row(const Matrix& m) {
  if (has_no_rows(m)) return true;
  const int lo = m.colmin(), hi = m.colmax();
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    if (m.elem(i).indexmin() > lo || m.elem(i).indexmax() < hi) return false;
  }
  return true;
}

// With lb..ub the first row's column range: rows lb..ub exist and each holds
// the columns lb..ub, so reading the square lb..ub x lb..ub touches nothing
// outside the matrix (a row may be longer). A matrix without rows holds the
// empty square.
template <class Matrix>
bool holds_first_row_square(const Matrix& m) {
  if (has_no_rows(m)) return true;
  const int lb = m.colmin();
  const int ub = m.colmax();
  if (ub < lb) return true;
  if (lb < m.rowmin() || ub > m.rowmax()) return false;
  for (int i = lb; i <= ub; ++i) {
    if (m.elem(i).indexmin() > lb || m.elem(i).indexmax() < ub) return false;
  }
  return true;
}
