// Rows, columns and the diagonal of a constant matrix copied out as new
// vectors. The column range of a matrix is that of its first row. An index
// outside its range ends the run with status 1; so does a diagonal of a
// matrix that is not square, except diagonal(), which ends the process
// directly with status 21.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// Over the column range, element j = m(i, j); i must be a row of m.
dvector extract_row(const dmatrix& m, int i);
dvector row(const dmatrix& m, int i);
// Over the row range, element i = m(i, j); j must lie in the column range.
dvector extract_column(const dmatrix& m, int j);
dvector column(const dmatrix& m, int j);
// Over the row range, element i = m(i, i); the first row's columns must span
// the row range.
dvector extract_diagonal(const dmatrix& m);
dvector diagonal(const dmatrix& m);
