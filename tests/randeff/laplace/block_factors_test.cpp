// The small-block work of the block-diagonal passes against the general
// routines it stands in for: one reused set of factors, met with blocks of
// different sizes in turn, must give the solves, the inverse and log |det|
// of solve(), inv() and ln_det() bit for bit, accept the blocks
// choleski_decomp_error accepts, and leave a block whose pivot is exactly 0
// to the general routines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "laplace/block_factors.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/determinant.hpp"
#include "linalg/linear_solve.hpp"
#include "linalg/matrix_inverse.hpp"

namespace {

// An m x m symmetric block by rows: diagonally dominant (positive definite)
// with scale, or with its diagonal lowered by shift.
std::vector<double> block_of(int m, double scale, double shift = 0.0) {
  std::vector<double> a(static_cast<std::size_t>(m * m));
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      const double off = std::sin(1.0 + i + j + i * j) / (1.0 + i + j);
      a[static_cast<std::size_t>(i * m + j)] = i == j ? scale * (m + 1.0 + 0.37 * i) - shift : off;
    }
  }
  return a;
}

dmatrix as_dmatrix(const std::vector<double>& a, int m) {
  dmatrix A(1, m, 1, m);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= m; ++j) A(i, j) = a[static_cast<std::size_t>((i - 1) * m + j - 1)];
  }
  return A;
}

bool accepted_by_cholesky(const std::vector<double>& a, int m) {
  int ierr = 0;
  choleski_decomp_error(as_dmatrix(a, m), ierr);
  return ierr == 0;
}

TEST(BlockFactors, ReusedAcrossSizesGiveTheGeneralRoutinesResultsExactly) {
  block_factors factors;
  // Sizes up and down, so that a smaller block follows a larger one in the
  // same room; 16 is the largest the plain elimination's results hold for.
  for (const int m : {3, 1, 2, 16, 1, 5, 3}) {
    SCOPED_TRACE(m);
    const std::vector<double> a = block_of(m, 1.0 + 0.1 * m);
    const dmatrix A = as_dmatrix(a, m);
    ASSERT_TRUE(factors.has_cholesky_factor(a.data(), m));
    ASSERT_TRUE(factors.factor(a.data(), m));
    EXPECT_TRUE(factors.as_plain_elimination());

    int sign = 0;
    EXPECT_EQ(factors.log_abs_det(), ln_det(A, sign));

    const dmatrix Ainv = inv(A);
    std::vector<double> x(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
      factors.inverse_column(j, x.data());
      for (int i = 0; i < m; ++i) EXPECT_EQ(x[static_cast<std::size_t>(i)], Ainv(i + 1, j + 1)) << i << ' ' << j;
    }

    dvector b(1, m);
    for (int i = 1; i <= m; ++i) b(i) = std::cos(2.0 * i) - 0.25 * i;
    const dvector expected = solve(A, b);
    factors.solve(&b(1), x.data());
    for (int i = 0; i < m; ++i) EXPECT_EQ(x[static_cast<std::size_t>(i)], expected(i + 1)) << i;
  }
}

TEST(BlockFactors, LargerBlocksSolveExactlyButLeaveTheInverseToTheGeneralRoutine) {
  block_factors factors;
  const int m = 17;
  const std::vector<double> a = block_of(m, 1.0);
  ASSERT_TRUE(factors.factor(a.data(), m));
  EXPECT_FALSE(factors.as_plain_elimination());
  dvector b(1, m);
  for (int i = 1; i <= m; ++i) b(i) = 1.0 / i;
  const dvector expected = solve(as_dmatrix(a, m), b);
  std::vector<double> x(static_cast<std::size_t>(m));
  factors.solve(&b(1), x.data());
  for (int i = 0; i < m; ++i) EXPECT_EQ(x[static_cast<std::size_t>(i)], expected(i + 1)) << i;
}

TEST(BlockFactors, AcceptsTheBlocksTheCholeskyFactorisationAccepts) {
  block_factors factors;
  struct block_case {
    int m;
    double shift;
  };
  // Shifts that keep, or take away, positive definiteness at the first or
  // a later pivot.
  for (const block_case& c : {block_case{1, 0.0}, block_case{1, 3.0}, block_case{1, 2.0}, block_case{2, 0.0},
                              block_case{4, 4.9}, block_case{4, 5.5}, block_case{3, 20.0}}) {
    SCOPED_TRACE(c.m);
    SCOPED_TRACE(c.shift);
    const std::vector<double> a = block_of(c.m, 1.0, c.shift);
    EXPECT_EQ(factors.has_cholesky_factor(a.data(), c.m), accepted_by_cholesky(a, c.m));
  }
  const std::vector<double> not_definite{1.0, 2.0, 2.0, 1.0};
  EXPECT_FALSE(factors.has_cholesky_factor(not_definite.data(), 2));
  const std::vector<double> a = block_of(3, 1.0);
  EXPECT_TRUE(factors.has_cholesky_factor(a.data(), 3));
}

TEST(BlockFactors, AnExactZeroPivotIsLeftToTheGeneralRoutines) {
  block_factors factors;
  // The second pivot of [1 1; 1 1] is 1 - 1 = 0.
  const std::vector<double> singular{1.0, 1.0, 1.0, 1.0};
  EXPECT_FALSE(factors.factor(singular.data(), 2));
  // The room goes on serving regular blocks.
  const std::vector<double> a = block_of(2, 1.0);
  EXPECT_TRUE(factors.factor(a.data(), 2));
}

}  // namespace
