// Cholesky factorisation of constant matrices in all its forms: the known
// factor of [[4, 2], [2, 3]] at index bases 0, 1 and 5 with the re-basing of
// the caller's matrix, the reading of the lower triangle only, the pivot
// rules of each form (fatal, flag, negated, floored), the partial factor of
// a failure, the solvers and the non-square path.
#include <cmath>
#include <fvar.hpp>

#include "fatal_expect.hpp"
#include "linalg_values.hpp"

namespace {

const rows_of spd = {{4, 2}, {2, 3}};
const rows_of spd_factor = {{2, 0}, {1, std::sqrt(2.0)}};
const rows_of indefinite = {{1, 2}, {2, 1}};  // second pivot -3

TEST(ConstantCholesky, FactorOfTwoByTwoAtEveryIndexBaseAndCallerRebasedToOne) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    dmatrix m = square_at(lb, spd);
    dmatrix copy = m;  // shares m's rows
    expect_matrix_near(choleski_decomp(m), lb, lb, spd_factor, 0.0);
    // The caller's matrix now runs from 1 in both directions, values kept;
    // a copy sharing its rows sees the new column numbering.
    expect_matrix_near(m, 1, 1, spd, 0.0);
    EXPECT_EQ(copy(lb).indexmin(), 1);
  }
}

TEST(ConstantCholesky, ReadsOnlyTheLowerTriangle) {
  const dmatrix l = choleski_decomp(square_at(1, {{4, 1e6}, {2, 3}}));
  expect_matrix_near(l, 1, 1, spd_factor, 0.0);
}

TEST(ConstantCholesky, ThreeByThreeFactorReproducesTheMatrix) {
  const rows_of m_rows = {{25, 15, -5}, {15, 18, 0}, {-5, 0, 11}};
  const dmatrix l = choleski_decomp(square_at(0, m_rows));
  expect_matrix_near(l, 0, 0, {{5, 0, 0}, {3, 3, 0}, {-1, 1, 3}}, 1e-15);
  expect_matrix_near(l * trans(l), 0, 0, m_rows, 1e-15);
}

TEST(ConstantCholesky, EveryFormAgreesOnAPositiveDefiniteMatrix) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    int ierr = 7;
    expect_matrix_near(choleski_decomp_error(square_at(lb, spd), ierr), lb, lb, spd_factor, 0.0);
    EXPECT_EQ(ierr, 0);
    ierr = 7;
    expect_matrix_near(choleski_decomp_positive(square_at(lb, spd), ierr), lb, lb, spd_factor, 0.0);
    EXPECT_EQ(ierr, 0);
    expect_matrix_near(choleski_decomp_positive(square_at(lb, spd), 0.01), lb, lb, spd_factor, 0.0);
    ierr = 7;
    const dmatrix negated = square_at(lb, {{-4, -2}, {-2, -3}});
    expect_matrix_near(choleski_decomp_neghess_error(negated, ierr), lb, lb, spd_factor, 0.0);
    EXPECT_EQ(ierr, 0);
  }
}

TEST(ConstantCholesky, LowerTriangularFormIsARaggedTriangleWithTheInputsOrigins) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    int ierr = 7;
    const lower_triangular_dmatrix l = lower_triangular_choleski_decomp_positive(square_at(lb, spd), ierr);
    EXPECT_EQ(ierr, 0);
    ASSERT_EQ(l.rowmin(), lb);
    ASSERT_EQ(l.rowmax(), lb + 1);
    EXPECT_EQ(l(lb).indexmax(), lb);
    EXPECT_EQ(l(lb + 1).indexmax(), lb + 1);
    EXPECT_EQ(l(lb, lb), 2.0);
    EXPECT_EQ(l(lb + 1, lb), 1.0);
    EXPECT_EQ(l(lb + 1, lb + 1), std::sqrt(2.0));
  }
}

TEST(ConstantCholesky, FailedPivotFlagsAndReturnsThePartialFactor) {
  int ierr = 0;
  expect_matrix_near(choleski_decomp_error(square_at(0, indefinite), ierr), 0, 0, {{1, 0}, {2, 0}}, 0.0);
  EXPECT_EQ(ierr, 1);
  ierr = 0;
  expect_matrix_near(choleski_decomp_positive(square_at(0, indefinite), ierr), 0, 0, {{1, 0}, {2, 0}}, 0.0);
  EXPECT_EQ(ierr, 1);
  ierr = 0;
  const lower_triangular_dmatrix l =
      lower_triangular_choleski_decomp_positive(square_at(1, indefinite), ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(l(2, 1), 2.0);
  EXPECT_EQ(l(2, 2), 0.0);
  // The first column is computed for every row before the rows below the
  // first, so a failure in row 2 of three still leaves L(3,1).
  ierr = 0;
  expect_matrix_near(choleski_decomp_error(square_at(1, {{1, 2, 3}, {2, 1, 0}, {3, 0, 5}}), ierr), 1, 1,
                     {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.0);
  EXPECT_EQ(ierr, 1);
  // The floored form raises the pivot -3 to 0.01.
  expect_matrix_near(choleski_decomp_positive(square_at(1, indefinite), 0.01), 1, 1, {{1, 0}, {2, 0.1}},
                     1e-15);
}

TEST(ConstantCholesky, OneByOneUnderEachPivotRule) {
  int ierr = 0;
  expect_matrix_near(choleski_decomp(square_at(3, {{4}})), 3, 3, {{2}}, 0.0);
  expect_matrix_near(choleski_decomp_error(square_at(3, {{-1}}), ierr), 3, 3, {{0}}, 0.0);
  EXPECT_EQ(ierr, 1);
  expect_matrix_near(choleski_decomp_neghess_error(square_at(3, {{-1}}), ierr), 3, 3, {{1}}, 0.0);
  EXPECT_EQ(ierr, 0);
  expect_matrix_near(choleski_decomp_neghess_error(square_at(3, {{1}}), ierr), 3, 3, {{0}}, 0.0);
  EXPECT_EQ(ierr, 1);
  expect_matrix_near(choleski_decomp_positive(square_at(3, {{-1}}), 0.25), 3, 3, {{0.5}}, 0.0);
  // The floor works on a local value: the input keeps its element.
  dmatrix m = square_at(3, {{-1}});
  choleski_decomp_positive(m, 0.25);
  EXPECT_EQ(m(1, 1), -1.0);
}

TEST(ConstantCholeskyDeathTest, NonPositivePivotEndsThePlainForm) {
  EXPECT_FATAL(choleski_decomp(square_at(1, indefinite)), 1,
               "Error matrix not positive definite in choleski_decomp\n");
  EXPECT_FATAL(choleski_decomp(square_at(0, {{-1}})), 1,
               "Error matrix not positive definite in choleski_decomp\n");
}

TEST(ConstantCholeskyDeathTest, NonSquareEndsEveryForm) {
  const dmatrix wide = matrix_at(1, 1, {{1, 2, 3}, {4, 5, 6}});
  int ierr;
  EXPECT_FATAL(choleski_decomp(wide), 1, "Error in chol_decomp. Matrix not square\n");
  EXPECT_FATAL(choleski_decomp_error(wide, ierr), 1, "Error in chol_decomp. Matrix not square\n");
  EXPECT_FATAL(choleski_decomp_positive(wide, 0.1), 1, "Error in chol_decomp. Matrix not square\n");
  EXPECT_FATAL(lower_triangular_choleski_decomp_positive(wide, ierr), 1,
               "Error in chol_decomp. Matrix not square\n");
}

TEST(ConstantCholeskyDeathTest, RowWithoutTheFirstRowsColumnsEndsEveryForm) {
  // The second row would be read past its end.
  const dmatrix ragged = short_second_row(1);
  int ierr;
  EXPECT_FATAL(choleski_decomp(ragged), 1, "Error in chol_decomp. Matrix not square\n");
  EXPECT_FATAL(choleski_decomp_neghess_error(ragged, ierr), 1, "Error in chol_decomp. Matrix not square\n");
  EXPECT_FATAL(lower_triangular_choleski_decomp_positive(ragged, ierr), 1,
               "Error in chol_decomp. Matrix not square\n");
}

TEST(CholeskySolve, SolvesAndTheNegatedFormSolvesWithMinusM) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    dvector b = vector_at(lb, {8, 8});
    int ierr = 7;
    const dmatrix m = square_at(lb, spd);
    expect_vector_near(choleski_solve_error(m, b, ierr), lb, {1, 2}, 1e-15);
    EXPECT_EQ(ierr, 0);
    // By value: the caller's matrix keeps its row range; its shared rows
    // come back numbered from 1.
    EXPECT_EQ(m.rowmin(), lb);
    EXPECT_EQ(m(lb).indexmin(), 1);
    ierr = 7;
    expect_vector_near(choleski_solve_neghess_error(square_at(lb, {{-4, -2}, {-2, -3}}), b, ierr), lb, {1, 2},
                       1e-15);
    EXPECT_EQ(ierr, 0);
    expect_vector_near(b, lb, {8, 8}, 0.0);
  }
}

TEST(CholeskySolve, FailureReturnsTheRightHandSideItself) {
  dvector b = vector_at(1, {8, 8});
  int ierr = 0;
  dvector x = choleski_solve_error(square_at(1, indefinite), b, ierr);
  EXPECT_EQ(ierr, 1);
  x(1) = -5.0;
  EXPECT_EQ(b(1), -5.0);
  ierr = 0;
  dvector y = choleski_solve_neghess_error(square_at(1, spd), b, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(y.get_v(), b.get_v());
}

}  // namespace
