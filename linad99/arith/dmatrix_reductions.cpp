// Reductions of constant matrices, built on the vector reductions of their
// rows and read through the bound-testing accessors.
#include "arith/dmatrix_reductions.hpp"

#include <cmath>

#include "arith/dmatrix_column_range.hpp"
#include "arith/dvector_reductions.hpp"
#include "containers/size_count.hpp"
#include "engine/exit_hooks.hpp"

double sum(const dmatrix& m) {
  double total = 0.0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total += sum(m(i));
  return total;
}

dvector colsum(const dmatrix& m) {
  dvector result;
  result.allocate(column_min(m), column_max(m));
  result.initialize();
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = result.indexmin(); j <= result.indexmax(); ++j) result(j) += m(i, j);
  }
  return result;
}

dvector rowsum(const dmatrix& m) {
  dvector result;
  result.allocate(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = sum(m(i));
  return result;
}

double colsum(const dmatrix& m, int col) {
  if (col < column_min(m) || col > column_max(m)) {
    ad_fatal("Row out of bounds in function colsum(_CONST imatrix& m,int col)\n", 1);
    return 0.0;
  }
  double total = 0.0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total += m(i, col);
  return total;
}

double norm2(const dmatrix& m) {
  double total = 0.0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) total += norm2(m(i));
  return total;
}

double norm(const dmatrix& m) { return std::sqrt(norm2(m)); }

// The square test compares the first row's lower index with the lower row
// index, then the upper index of the row at that index with the upper row
// index; the second read happens only once the first test has passed.
double trace(const dmatrix& m) {
  const int first = column_min(m);
  if (first != m.rowmin() || (rows_present(m) ? m(first).indexmax() : 0) != m.rowmax()) {
    ad_fatal(" Matrix not square in trace\n", 1);
    return 0.0;
  }
  double total = 0.0;
  for (int i = first; i <= column_max(m); ++i) total += m(i, i);
  return total;
}

double mean(const dmatrix& m) { return sum(m) / size_count(m); }
