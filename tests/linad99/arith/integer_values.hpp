// Builders and readers shared by the tests of the integer containers' sorting
// and arithmetic: int vectors and matrices from literal values at any index
// origin, and their contents read back for whole-vector comparisons.
#pragma once

#include <fvar.hpp>

#include <initializer_list>
#include <vector>

// A vector over lb..lb + n - 1 holding values in order.
inline ivector ints_at(int lb, std::initializer_list<int> values) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

// A matrix whose rows start at row_lb and whose columns start at col_lb,
// filled from rows of values (all of one length).
inline imatrix imatrix_at(int row_lb, int col_lb, std::initializer_list<std::vector<int>> rows) {
  const int ncols = static_cast<int>(rows.begin()->size());
  imatrix m(row_lb, row_lb + static_cast<int>(rows.size()) - 1, col_lb, col_lb + ncols - 1);
  int i = row_lb;
  for (const std::vector<int>& r : rows) {
    for (int k = 0; k < ncols; ++k) m(i, col_lb + k) = r[k];
    ++i;
  }
  return m;
}

// The elements of v from its lower index up.
template <class Vector>
auto values_of(const Vector& v) -> std::vector<typename std::decay<decltype(v.elem(0))>::type> {
  std::vector<typename std::decay<decltype(v.elem(0))>::type> out;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) out.push_back(v.elem(i));
  return out;
}
