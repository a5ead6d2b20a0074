// Reductions of variable matrices to scalars and vectors (norms, trace,
// row and column sums, mean), the extraction of rows, columns and the
// diagonal, and the constant copies of the values. The variable results are
// composed of recorded vector and scalar operations; value and column_value
// record nothing. The column range is that of the first row throughout.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// ---- Reductions to a variable scalar ---------------------------------------------
// The sum of the squares of all elements (row norm2s added up), and its
// square root; a sum that is not positive gives 0 and records no power.
dvariable norm2(const dvar_matrix& m);
dvariable norm(const dvar_matrix& m);
// The sum of the diagonal; m must be square, else " Matrix not square in
// trace" and status 1.
dvariable trace(const dvar_matrix& m);
// The sum of column j; j outside the column range ends the run (status 1).
dvariable colsum(const dvar_matrix& m, int j);
// The sum of all elements divided by their number (size_count).
dvariable mean(const dvar_matrix& m);

// ---- Vector results --------------------------------------------------------------
// Over the column range: element j is the sum of column j.
dvar_vector colsum(const dvar_matrix& m);
// Over the row range: element i is the sum of row i.
dvar_vector rowsum(const dvar_matrix& m);
// Over the row range: element i is m(i, i). m must be square: extract_diagonal
// ends the run through the exit hook (status 1), diagonal ends the process
// itself with status 21.
dvar_vector extract_diagonal(const dvar_matrix& m);
dvar_vector diagonal(const dvar_matrix& m);
// Row i over the column range; i outside the row range ends the run with
// the index and the valid range (status 1). row forwards to extract_row.
dvar_vector extract_row(const dvar_matrix& m, int i);
dvar_vector row(const dvar_matrix& m, int i);
// Column j over the row range; j outside the column range ends the run with
// the index and the valid range (status 1). column forwards to extract_column.
dvar_vector extract_column(const dvar_matrix& m, int j);
dvar_vector column(const dvar_matrix& m, int j);

// ---- Constant copies; nothing is recorded ---------------------------------------------
// The values of column j over the row range (the test of extract_column).
dvector column_value(const dvar_matrix& m, int j);
// The values of m, row by row with each row's own column range.
dmatrix value(const dvar_matrix& m);
