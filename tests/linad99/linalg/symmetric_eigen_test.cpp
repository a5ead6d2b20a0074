// The symmetric eigenproblem of constant matrices: the known eigenvalues of
// [[2, 1], [1, 2]] and of a 3 x 3 example in the unsorted order the QL
// iteration leaves them, eigenvectors as columns that reproduce the matrix,
// results numbered from 1 whatever the input's bounds, the averaging of an
// unsymmetric input, and every failure path with its message and status.
#include <cmath>
#include <fvar.hpp>
#include <limits>

#include "fatal_expect.hpp"
#include "linalg_values.hpp"

namespace {

const rows_of two_by_two = {{2, 1}, {1, 2}};
const rows_of three_by_three = {{4, 1, 2}, {1, 3, 0}, {2, 0, 1}};
const rows_of six_by_six = {{6.0, 1.5, -2.0, 0.5, 0.0, 1.0},   {1.5, 4.0, 0.25, -1.0, 2.0, 0.0},
                            {-2.0, 0.25, 5.0, 1.0, -0.5, 3.0}, {0.5, -1.0, 1.0, -2.0, 0.75, 0.5},
                            {0.0, 2.0, -0.5, 0.75, 1.0, -1.5}, {1.0, 0.0, 3.0, 0.5, -1.5, 0.5}};

// z' z = I and z diag(values) z' = a, everything numbered from 1.
void expect_eigen_decomposition(const rows_of& a, const dmatrix& z, const dvector& values, double tol) {
  const int n = static_cast<int>(a.size());
  ASSERT_EQ(z.rowmin(), 1);
  ASSERT_EQ(z.rowmax(), n);
  ASSERT_EQ(z.colmin(), 1);
  ASSERT_EQ(values.indexmin(), 1);
  ASSERT_EQ(values.indexmax(), n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double rebuilt = 0.0, dot = 0.0;
      for (int k = 1; k <= n; ++k) {
        rebuilt += z(i, k) * values(k) * z(j, k);
        dot += z(k, i) * z(k, j);
      }
      EXPECT_NEAR(rebuilt, a[i - 1][j - 1], tol) << "(" << i << ", " << j << ")";
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, tol) << "columns " << i << ", " << j;
    }
  }
}

TEST(SymmetricEigen, TwoByTwoGivesOneThenThreeAtEveryIndexBase) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    const dmatrix m = square_at(lb, two_by_two);
    const dvector values = eigenvalues(m);
    ASSERT_EQ(values.indexmin(), 1);
    ASSERT_EQ(values.indexmax(), 2);
    EXPECT_DOUBLE_EQ(values(1), 1.0);
    EXPECT_EQ(values(2), 3.0);
    // The input keeps its bounds and values.
    expect_matrix_near(m, lb, lb, two_by_two, 0.0);
    const double h = std::sqrt(0.5);
    expect_matrix_near(eigenvectors(m), 1, 1, {{h, h}, {-h, h}}, 1e-15);
  }
}

TEST(SymmetricEigen, ThreeByThreeEigenvaluesComeUnsorted) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    const dmatrix m = square_at(lb, three_by_three);
    // Five decimals, as the values are known.
    const dvector values = eigenvalues(m);
    expect_vector_near(values, 1, {2.72225, 5.34646, -0.06871}, 5e-6);
    dvector v(lb, lb + 2);
    const dmatrix z = eigenvectors(m, v);
    // v now runs from 1 and holds the eigenvalues of the same order.
    expect_vector_near(v, 1, {values(1), values(2), values(3)}, 1e-14);
    expect_eigen_decomposition(three_by_three, z, v, 1e-14);
    expect_eigen_decomposition(three_by_three, eigenvectors(m), values, 1e-14);
  }
}

TEST(SymmetricEigen, LargerMatrixIsReproducedFromItsEigenpairs) {
  const dmatrix m = square_at(0, six_by_six);
  dvector v(0, 5);
  const dmatrix z = eigenvectors(m, v);
  expect_eigen_decomposition(six_by_six, z, v, 1e-13);
  // The value-only path settles the same eigenvalues in the same order.
  expect_vector_near(eigenvalues(m), 1, {v(1), v(2), v(3), v(4), v(5), v(6)}, 1e-13);
}

TEST(SymmetricEigen, DiagonalAndOneByOneNeedNoStep) {
  expect_vector_near(eigenvalues(square_at(3, {{-7}})), 1, {-7}, 0.0);
  expect_matrix_near(eigenvectors(square_at(3, {{-7}})), 1, 1, {{1}}, 0.0);
  const dmatrix diagonal = square_at(0, {{3, 0, 0}, {0, -1, 0}, {0, 0, 2}});
  expect_vector_near(eigenvalues(diagonal), 1, {3, -1, 2}, 0.0);
  expect_matrix_near(eigenvectors(diagonal), 1, 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.0);
}

TEST(SymmetricEigen, UnsymmetricInputIsTreatedAsItsSymmetricPart) {
  expect_matrix_near(symmetrize(square_at(2, {{2, 0, 1}, {2, 2, 4}, {3, -2, 5}})), 2, 2,
                     {{2, 1, 2}, {1, 2, 1}, {2, 1, 5}}, 0.0);
  const dvector values = eigenvalues(square_at(1, {{2, 0}, {2, 2}}));
  expect_vector_near(values, 1, {1, 3}, 1e-15);
}

TEST(SymmetricEigen, ValuesFormsOfTheIterationKeepOrReplaceTheirInputs) {
  // The tridiagonal matrix with diagonal (2, 2) and coupling 1.
  dvector d = vector_at(1, {2, 2});
  dvector e = vector_at(1, {0, 1});
  dmatrix z = square_at(1, {{1, 0}, {0, 1}});
  const dvector kept = get_eigen_values(d, e, z);
  expect_vector_near(kept, 1, {1, 3}, 1e-15);
  expect_vector_near(d, 1, {2, 2}, 0.0);
  expect_vector_near(e, 1, {0, 1}, 0.0);
  const dvector shared = get_eigen_values(d, e);
  EXPECT_EQ(shared.get_v(), d.get_v());
  expect_vector_near(d, 1, {1, 3}, 1e-15);
}

TEST(SymmetricEigenDeathTest, NonSquareMatricesEndWithStatusOne) {
  const dmatrix wide = matrix_at(1, 1, {{1, 2, 3}, {4, 5, 6}});
  dvector v(1, 2);
  const char text[] = "Error -- non square matrix passed to dvector eigen(_CONST dmatrix& m)\n";
  EXPECT_FATAL(eigenvalues(wide), 1, text);
  EXPECT_FATAL(eigenvectors(wide), 1, text);
  EXPECT_FATAL(eigenvectors(wide, v), 1, text);
  // The right count with other bounds passes that test and stops at symmetrize.
  const dmatrix shifted = matrix_at(0, 1, {{1, 2}, {3, 4}});
  EXPECT_FATAL(eigenvalues(shifted), 1, " Non square matrix passed to dmatrix symmetrize\n");
}

TEST(SymmetricEigenDeathTest, VectorOfAnotherSizeIsReportedThenRefusedByTheReduction) {
  const dmatrix m = square_at(1, three_by_three);
  dvector v(0, 1);
  EXPECT_EXIT(
      eigenvectors(m, v), testing::ExitedWithCode(1),
      testing::HasSubstr("incompatible sizes in vector and matrix passed to dmatrix eigenvector routine\n"
                         "Error -- incorrect vector size passed to void tridag(_CONST dmatrix& m)\n"));
}

TEST(SymmetricEigenDeathTest, ReductionRefusesBadArguments) {
  dmatrix wide = matrix_at(1, 1, {{1, 2, 3}, {4, 5, 6}});
  dmatrix square = square_at(1, two_by_two);
  dvector d(1, 2), e(1, 2), short_e(1, 1), zero_based(0, 1);
  EXPECT_FATAL(tri_dag(wide, d, e), 1,
               "Error -- non square matrix passed to void tridag(_CONST dmatrix& m)\n");
  EXPECT_FATAL(tri_dagv(square, d, short_e), 1,
               "Error -- incorrect vector size passed to void tridag(_CONST dmatrix& m)\n");
  EXPECT_FATAL(tri_dag(square, zero_based, e), 1,
               "Error -- incorrect vector size passed to void tridag(_CONST dmatrix& m)\n");
}

TEST(SymmetricEigenDeathTest, IterationThatNeverSettlesEndsWithStatusOne) {
  // A value that is not a number never passes the negligibility test.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const dmatrix m = square_at(1, {{1, nan}, {nan, 2}});
  const char text[] = "Maximum number of iterations exceeded in dvector eigen(_CONST dmatrix& m)\n";
  EXPECT_FATAL(eigenvalues(m), 1, text);
  EXPECT_FATAL(eigenvectors(m), 1, text);
}

}  // namespace
