// Reductions and extractions of variable matrices, composed of the recorded
// vector reductions of the rows and of recorded scalar assignments and
// additions of single elements, read through the bound-testing accessors.
#include "arith/dvar_matrix_reductions.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

#include "arith/dvar_matrix_by_rows.hpp"
#include "arith/dvar_vector_reductions.hpp"
#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "containers/size_count.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"

using namespace matrix_by_rows;

// ---- Reductions to a variable scalar ---------------------------------------------

// sum over i of norm2(row i)
dvariable norm2(const dvar_matrix& m) {
  RETURN_ARRAYS_INCREMENT();
  dvariable total = 0.0;
  if (rows_present(m)) {
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) total += norm2(m.elem(i));
  }
  RETURN_ARRAYS_DECREMENT();
  return total;
}

// sqrt(sum over i of norm2(row i)), as the power 0.5 of a positive sum only,
// so a zero matrix records no power whose slope at 0 is infinite.
dvariable norm(const dvar_matrix& m) {
  RETURN_ARRAYS_INCREMENT();
  dvariable total = 0.0;
  if (rows_present(m)) {
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) total += norm2(m.elem(i));
  }
  if (value(total) > 0.0) {
    total = pow(total, 0.5);
  } else {
    total = 0.0;
  }
  RETURN_ARRAYS_DECREMENT();
  return total;
}

// The square test compares the first row's lower index with the lower row
// index, then the upper index of the row at that index with the upper row
// index; the second read happens only once the first test has passed.
dvariable trace(const dvar_matrix& m) {
  dvariable total;
  total = 0.0;
  const int first = column_min(m);
  if (first != m.rowmin() || (rows_present(m) ? m(first).indexmax() : 0) != m.rowmax()) {
    ad_fatal(" Matrix not square in trace\n", 1);
    return total;
  }
  for (int i = first; i <= column_max(m); ++i) total += m(i, i);
  return total;
}

dvariable colsum(const dvar_matrix& m, int j) {
  if (j < column_min(m) || j > column_max(m)) {
    ad_fatal("Row out of bounds in function colsum(_CONST imatrix& m,int col)\n", 1);
    return dvariable(0.0);
  }
  dvariable total = 0.0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total += m(i, j);
  return total;
}

// sum(m) / n, n the number of elements as a double
dvariable mean(const dvar_matrix& m) {
  return sum(m) / static_cast<double>(size_count(m));
}

// ---- Vector results --------------------------------------------------------------

dvar_vector colsum(const dvar_matrix& m) {
  dvar_vector result(column_min(m), column_max(m));
  result.initialize();
  for (int j = result.indexmin(); j <= result.indexmax(); ++j) {
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(j) += m(i, j);
  }
  return result;
}

dvar_vector rowsum(const dvar_matrix& m) {
  dvar_vector result;
  if (!rows_present(m)) return result;
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = sum(m.elem(i));
  return result;
}

dvar_vector extract_diagonal(const dvar_matrix& m) {
  dvar_vector result;
  if (!is_square(m)) {
    ad_fatal("Error in extract_diagonal function -- input matrix not square\n", 1);
    return result;
  }
  RETURN_ARRAYS_INCREMENT();
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, i);
  RETURN_ARRAYS_DECREMENT();
  return result;
}

// This one failure ends the process itself, bypassing the exit hook, so a
// host's hook cannot carry on past it.
dvar_vector diagonal(const dvar_matrix& m) {
  if (!is_square(m)) {
    std::cerr << "Error matrix not square in function diagonal" << std::endl;
    std::exit(21);
  }
  dvar_vector result(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, i);
  return result;
}

dvar_vector extract_row(const dvar_matrix& m, int i) {
  dvar_vector result;
  if (i < m.rowmin() || i > m.rowmax() || !rows_present(m)) {
    ad_fatal(" Invalid matrix row specified in dvar_vector extract_row(_CONST dvar_matrix& m,int i)\n"
             " value specified was " + std::to_string(i) + " valid range is " +
                 std::to_string(m.rowmin()) + " to " + std::to_string(m.rowmax()) + "\n",
             1);
    return result;
  }
  result.allocate(column_min(m), column_max(m));
  for (int j = result.indexmin(); j <= result.indexmax(); ++j) result(j) = m(i, j);
  return result;
}

dvar_vector row(const dvar_matrix& m, int i) { return extract_row(m, i); }

namespace {

// The column test shared by extract_column and column_value.
bool column_in_range(const dvar_matrix& m, int j) {
  if (j >= column_min(m) && j <= column_max(m)) return true;
  ad_fatal(" Invalid matrix column specified in dvar_vector extract_column(_CONST dvar_matrix& m,int j)\n"
           " value specified was " + std::to_string(j) + " valid range is " +
               std::to_string(column_min(m)) + " to " + std::to_string(column_max(m)) + "\n",
           1);
  return false;
}

}  // namespace

dvar_vector extract_column(const dvar_matrix& m, int j) {
  dvar_vector result;
  if (!column_in_range(m, j)) return result;
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, j);
  return result;
}

dvar_vector column(const dvar_matrix& m, int j) { return extract_column(m, j); }

// ---- Constant copies ---------------------------------------------------------------

dvector column_value(const dvar_matrix& m, int j) {
  dvector result;
  if (!column_in_range(m, j)) return result;
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = value(m(i, j));
  return result;
}

dmatrix value(const dvar_matrix& m) {
  dmatrix result;
  if (!rows_present(m)) return result;
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result.elem(i) = value(m.elem(i));
  return result;
}
