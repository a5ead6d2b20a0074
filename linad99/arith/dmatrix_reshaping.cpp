// Transpose, flattening, folding and the identity for constant matrices.
// Elements are copied through the bound-testing accessors.
#include "arith/dmatrix_reshaping.hpp"

#include <iostream>

#include "arith/dmatrix_column_range.hpp"

dmatrix trans(const dmatrix& m) {
  dmatrix result;
  result.allocate(column_min(m), column_max(m), m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = column_min(m); j <= column_max(m); ++j) result(j, i) = m(i, j);
  }
  return result;
}

// Each row is copied into the stretch of the result that follows the rows
// before it. Copying element by element, rather than through a renumbered
// view of the result, leaves the result's own shape record untouched.
dvector VEC(const dmatrix& m) {
  long long count = 0;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) count += m(i).size();
  dvector result;
  result.allocate(1, static_cast<int>(count));
  int k = 1;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const dvector& r = m(i);
    for (int j = r.indexmin(); j <= r.indexmax(); ++j) result(k++) = r(j);
  }
  return result;
}

dmatrix MAT(const dvector& v, int n, int k) {
  dmatrix result(1, n, 1, k);
  if (v.size() != static_cast<long long>(n) * k) {
    std::cerr << " Vector and Matrix sizes don't match in function MAT" << std::endl;
    result.initialize();
    return result;
  }
  int next = v.indexmin();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= k; ++j) result(i, j) = v(next++);
  }
  return result;
}

dmatrix identity_matrix(int lo, int hi) {
  dmatrix result(lo, hi, lo, hi);
  result.initialize();
  for (int i = lo; i <= hi; ++i) result(i, i) = 1.0;
  return result;
}
