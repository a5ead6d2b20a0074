// Builders and checks shared by the linear-algebra tests: matrices and vectors
// from literal values at any index origin, the product of two matrices over
// their own ranges, and element-by-element comparisons that name the index.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fvar.hpp>
#include <vector>

using rows_of = std::vector<std::vector<double>>;

// A matrix with rows from row_lb and columns from col_lb holding rows in order.
inline dmatrix matrix_at(int row_lb, int col_lb, const rows_of& rows) {
  const int ncols = static_cast<int>(rows.front().size());
  dmatrix m(row_lb, row_lb + static_cast<int>(rows.size()) - 1, col_lb, col_lb + ncols - 1);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int k = 0; k < ncols; ++k) m(row_lb + r, col_lb + k) = rows[r][k];
  }
  return m;
}

inline dmatrix square_at(int lb, const rows_of& rows) { return matrix_at(lb, lb, rows); }

inline dvector vector_at(int lb, const std::vector<double>& values) {
  dvector x(lb, lb + static_cast<int>(values.size()) - 1);
  for (int k = 0; k < static_cast<int>(values.size()); ++k) x(lb + k) = values[k];
  return x;
}

// Rows lb..lb+1, the first over columns lb..lb+1 and the second over column
// lb only, holding zeros: a square outline with a row that lacks a column.
inline dmatrix short_second_row(int lb) {
  ivector first(lb, lb + 1), last(lb, lb + 1);
  first = lb;
  last(lb) = lb + 1;
  last(lb + 1) = lb;
  dmatrix m(lb, lb + 1, first, last);
  m.initialize();
  return m;
}

// m has rows from row_lb, columns from col_lb, and holds expected to within
// tol relative to max(1, |expected|).
inline void expect_matrix_near(const dmatrix& m, int row_lb, int col_lb, const rows_of& expected,
                               double tol = 1e-13) {
  ASSERT_EQ(m.rowmin(), row_lb);
  ASSERT_EQ(m.rowmax(), row_lb + static_cast<int>(expected.size()) - 1);
  for (int r = 0; r < static_cast<int>(expected.size()); ++r) {
    const int i = row_lb + r;
    ASSERT_EQ(m(i).indexmin(), col_lb) << "row " << i;
    ASSERT_EQ(m(i).indexmax(), col_lb + static_cast<int>(expected[r].size()) - 1) << "row " << i;
    for (int k = 0; k < static_cast<int>(expected[r].size()); ++k) {
      const double want = expected[r][k];
      EXPECT_NEAR(m(i, col_lb + k), want, tol * std::fmax(1.0, std::fabs(want)))
          << "at (" << i << ", " << col_lb + k << ")";
    }
  }
}

inline void expect_vector_near(const dvector& x, int lb, const std::vector<double>& expected,
                               double tol = 1e-13) {
  ASSERT_EQ(x.indexmin(), lb);
  ASSERT_EQ(x.indexmax(), lb + static_cast<int>(expected.size()) - 1);
  for (int k = 0; k < static_cast<int>(expected.size()); ++k) {
    EXPECT_NEAR(x(lb + k), expected[k], tol * std::fmax(1.0, std::fabs(expected[k])))
        << "at index " << lb + k;
  }
}

// Rows 1..2 whose first row covers columns 1..2 while row 2 holds only
// column 1: [[2, 1], [4]].
inline dmatrix short_second_row() {
  ivector lower(1, 2), upper(1, 2);
  lower = 1;
  upper(1) = 2;
  upper(2) = 1;
  dmatrix m(1, 2, lower, upper);
  m(1, 1) = 2;
  m(1, 2) = 1;
  m(2, 1) = 4;
  return m;
}

// The index bases every routine is tried at.
inline const std::vector<int>& index_bases() {
  static const std::vector<int> bases{0, 1, 5};
  return bases;
}
