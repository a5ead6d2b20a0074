// Copies of rows, columns and diagonals of constant matrices. The range tests
// print the offending index and the valid range before the exit hook runs.
#include "arith/dmatrix_slices.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "arith/dmatrix_column_range.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// Whether the first row's columns span the row range, as the diagonal needs.
bool is_square(const dmatrix& m) {
  return m.rowmin() == column_min(m) && m.rowmax() == column_max(m);
}

}  // namespace

dvector extract_row(const dmatrix& m, int i) {
  dvector result;
  if (i < m.rowmin() || i > m.rowmax()) {
    ad_fatal(" Invalid matrix row specified in dvector extract_row(_CONST dmatrix& m,int i)\n"
             " value specified was " + std::to_string(i) + " valid range is " +
                 std::to_string(m.rowmin()) + " to " + std::to_string(m.rowmax()) + "\n",
             1);
    return result;
  }
  result.allocate(column_min(m), column_max(m));
  for (int j = result.indexmin(); j <= result.indexmax(); ++j) result(j) = m(i, j);
  return result;
}

dvector row(const dmatrix& m, int i) { return extract_row(m, i); }

dvector extract_column(const dmatrix& m, int j) {
  dvector result;
  if (j < column_min(m) || j > column_max(m)) {
    ad_fatal(" Invalid matrix column specified in dvector extract_column(_CONST dmatrix& m,int j)\n"
             " value specified was " + std::to_string(j) + " valid range is " +
                 std::to_string(column_min(m)) + " to " + std::to_string(column_max(m)) + "\n",
             1);
    return result;
  }
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, j);
  return result;
}

dvector column(const dmatrix& m, int j) { return extract_column(m, j); }

dvector extract_diagonal(const dmatrix& m) {
  dvector result;
  if (!is_square(m)) {
    ad_fatal("Error in extract_diagonal function -- input matrix not square\n", 1);
    return result;
  }
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, i);
  return result;
}

// This one failure ends the process itself, bypassing the exit hook, so a
// host's hook cannot carry on past it.
dvector diagonal(const dmatrix& m) {
  if (!is_square(m)) {
    std::cerr << "Error matrix not square in function diagonal" << std::endl;
    std::exit(21);
  }
  dvector result;
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, i);
  return result;
}
