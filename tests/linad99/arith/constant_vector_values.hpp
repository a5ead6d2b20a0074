// Builders and checks shared by the tests of the constant vector and matrix
// arithmetic: vectors and matrices from literal values at any index origin,
// and element-by-element comparisons that name the offending index.
#pragma once

#include <fvar.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// A vector over lb..lb + n - 1 holding values in order.
inline dvector vector_at(int lb, std::initializer_list<double> values) {
  dvector x(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (double value : values) x(i++) = value;
  return x;
}

// A matrix whose rows start at row_lb and whose columns start at col_lb,
// filled from rows of values (all of one length).
inline dmatrix matrix_at(int row_lb, int col_lb, std::initializer_list<std::vector<double>> rows) {
  const int ncols = static_cast<int>(rows.begin()->size());
  dmatrix m(row_lb, row_lb + static_cast<int>(rows.size()) - 1, col_lb, col_lb + ncols - 1);
  int i = row_lb;
  for (const std::vector<double>& r : rows) {
    for (int k = 0; k < ncols; ++k) m(i, col_lb + k) = r[k];
    ++i;
  }
  return m;
}

// x spans lb..lb + n - 1 and holds expected in order (compared as doubles
// to within four units in the last place).
inline void expect_vector(const dvector& x, int lb, const std::vector<double>& expected) {
  ASSERT_EQ(x.indexmin(), lb);
  ASSERT_EQ(x.indexmax(), lb + static_cast<int>(expected.size()) - 1);
  for (int k = 0; k < static_cast<int>(expected.size()); ++k) {
    EXPECT_DOUBLE_EQ(x(lb + k), expected[k]) << "at index " << lb + k;
  }
}

// m has rows row_lb.. and columns col_lb.. and holds expected row by row.
inline void expect_matrix(const dmatrix& m, int row_lb, int col_lb,
                          const std::vector<std::vector<double>>& expected) {
  ASSERT_EQ(m.rowmin(), row_lb);
  ASSERT_EQ(m.rowmax(), row_lb + static_cast<int>(expected.size()) - 1);
  for (int k = 0; k < static_cast<int>(expected.size()); ++k) {
    SCOPED_TRACE(testing::Message() << "row " << row_lb + k);
    expect_vector(m(row_lb + k), col_lb, expected[k]);
  }
}
