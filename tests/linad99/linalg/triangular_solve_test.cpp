// Lower-triangular matrices and triangular solves: the ragged triangle's
// shape, its full forms, forward and back substitution on the triangle and
// on a full matrix's lower triangle at several index bases, the bounds
// messages, and the variable solve and log-determinant against their values
// and central differences.
#include <cmath>
#include <fvar.hpp>
#include <limits>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "linalg_values.hpp"

namespace {

// T(min,min) = 2, T(min+1,min) = 1, T(min+1,min+1) = 4.
lower_triangular_dmatrix small_triangle(int min) {
  lower_triangular_dmatrix t(min, min + 1);
  t(min, min) = 2;
  t(min + 1, min) = 1;
  t(min + 1, min + 1) = 4;
  return t;
}

// Rows min..min+2 holding 1; 2, 3; 4, 5, 6.
lower_triangular_dmatrix counting_triangle(int min) {
  lower_triangular_dmatrix t(min, min + 2);
  double v = 1;
  for (int i = min; i <= min + 2; ++i) {
    // Filling row by row ties each value to its place: row min+1 gets 2 and 3, row min+2 gets 4, 5
    // and 6, so a swapped index shows up in the full forms.
    for (int j = min; j <= i; ++j) t(i, j) = v++;
  }
  return t;
}

TEST(LowerTriangularMatrix, RowsHoldOnlyTheColumnsUpToTheDiagonal) {
  const lower_triangular_dmatrix t(0, 2);
  ASSERT_EQ(t.rowmin(), 0);
  ASSERT_EQ(t.rowmax(), 2);
  for (int i = 0; i <= 2; ++i) {
    // Each row starts at the triangle's lower bound and ends at its own number, so row 0 has one
    // element and row 2 has three.
    EXPECT_EQ(t(i).indexmin(), 0);
    EXPECT_EQ(t(i).indexmax(), i);
  }
}

TEST(LowerTriangularMatrix, FullFormsMirrorOrZeroTheMissingHalf) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    const lower_triangular_dmatrix t = counting_triangle(lb);
    expect_matrix_near(symmetrize(t), lb, lb, {{1, 2, 4}, {2, 3, 5}, {4, 5, 6}}, 0.0);
    expect_matrix_near(fillout(t), lb, lb, {{1, 0, 0}, {2, 3, 0}, {4, 5, 6}}, 0.0);
    expect_matrix_near(fillout_trans(t), lb, lb, {{1, 2, 4}, {0, 3, 5}, {0, 0, 6}}, 0.0);
  }
  // A single row has nothing to mirror, so the element must come back unchanged, at an index base
  // the loop does not use.
  lower_triangular_dmatrix one(4, 4);
  one(4, 4) = 7;
  expect_matrix_near(symmetrize(one), 4, 4, {{7}}, 0.0);
}

TEST(TriangularSolve, ForwardAndBackSubstitutionAtEveryIndexBase) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    const lower_triangular_dmatrix t = small_triangle(lb);
    // Forward substitution: the first element is 2 / 2 = 1, the second (9 - 1 * 1) / 4 = 2.
    expect_vector_near(solve(t, vector_at(lb, {2, 9})), lb, {1, 2}, 0.0);
    // Back substitution on the transpose starts from the last element: 8 / 4 = 2, then (5 - 1 * 2)
    // / 2 = 1.5.
    expect_vector_near(solve_trans(t, vector_at(lb, {5, 8})), lb, {1.5, 2}, 0.0);
  }
}

TEST(TriangularSolve, FullMatrixFormsIgnoreTheUpperTriangle) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    // The upper triangle is NaN because a single one entering the arithmetic would spread into the
    // solution and fail the comparison.
    const dmatrix m = square_at(lb, {{2, nan, nan}, {1, 4, nan}, {-1, 3, 5}});
    // L x = b and L' x = b with x = (1, -1, 2).
    expect_vector_near(lower_triangular_solve(m, vector_at(lb, {2, -3, 6})), lb, {1, -1, 2}, 1e-15);
    expect_vector_near(lower_triangular_solve_trans(m, vector_at(lb, {-1, 2, 10})), lb, {1, -1, 2}, 1e-15);
  }
}

TEST(TriangularSolveDeathTest, RightHandSideWithOtherBoundsIsRefused) {
  const lower_triangular_dmatrix t = counting_triangle(0);
  // Three elements fit the order of the triangle, but 1..3 is not 0..2: equal size is not enough,
  // the bounds must agree.
  const dvector b = vector_at(1, {1, 2, 3});
  EXPECT_FATAL(solve(t, b), 1, " Incompatible vector and matrix sizes in solve \n");
  EXPECT_FATAL(solve_trans(t, b), 1, "incompatible size in solve_trans\n");
  const dmatrix m = square_at(0, {{1, 0}, {1, 1}});
  // Here the lower bound agrees and the length does not; the transposed solve below gets the right
  // length with shifted bounds.
  EXPECT_FATAL(lower_triangular_solve(m, vector_at(0, {1, 2, 3})), 1,
               " Incompatible vector and matrix sizes in solve \n");
  EXPECT_FATAL(lower_triangular_solve_trans(m, vector_at(1, {1, 2})), 1,
               "incompatible size in solve_trans\n");
}

// The lower triangle of a 3 x 3 matrix from lb, elements (i, j), j <= i, from
// x(1..6) row by row; the upper triangle is a constant it must not depend on.
dvar_matrix triangle_from(const dvar_vector& x, int lb) {
  dvar_matrix m(lb, lb + 2, lb, lb + 2);
  // The running index follows the row by row order of the loops, so it advances only on elements
  // that are kept.
  int k = x.indexmin();
  for (int i = lb; i <= lb + 2; ++i) {
    for (int j = lb; j <= lb + 2; ++j) {
      if (j <= i) {
        m(i, j) = x(k++);
      } else {
        m(i, j) = 100.0;
      }
    }
  }
  return m;
}

TEST(VariableTriangularSolve, ValuesMatchTheConstantSolveAndGradientsMatchDifferences) {
  gradient_structure engine;
  // The first six values are the triangle 2; 1, 4; -1, 3, 5 and the last three the right-hand
  // side, which gives the solution (1, -1, 2).
  const std::vector<double> point = {2, 1, 4, -1, 3, 5, 2, -3, 6};
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    auto solution = [lb](const dvar_vector& x) {
      const dvar_matrix m = triangle_from(x, lb);
      dvar_vector b(lb, lb + 2);
      // The right-hand side follows the six triangle elements, so the gradient covers both
      // arguments of the solve.
      for (int i = 0; i < 3; ++i) b(lb + i) = x(x.indexmin() + 6 + i);
      return lower_triangular_solve(m, b);
    };
    // A weighted total, so every element of the solution reaches the gradient.
    auto total = [&](const dvar_vector& x) {
      const dvar_vector s = solution(x);
      dvariable r = 0.0;
      // The weights 1, 2, 3 differ so that errors in two elements cannot cancel in a plain sum; at
      // this point the total is 1 - 2 + 6 = 5.
      for (int i = 0; i < 3; ++i) r += (1.0 + i) * s(lb + i);
      return r;
    };
    const dvector x = make_point(1, point);
    {
      dvar_vector xv = nograd_assign(x);
      const dvar_vector s = solution(xv);
      expect_vector_near(value(s), lb, {1, -1, 2}, 1e-15);
    }
    // No known derivatives are passed here, unlike in the log-determinant test below.
    expect_gradient_agrees("lower_triangular_solve", total, x, {}, 1e-6);
  }
}

TEST(VariableTriangularSolveDeathTest, RightHandSideWithOtherBoundsIsRefused) {
  gradient_structure engine;
  const dvar_matrix m = nograd_assign(square_at(0, {{1, 0}, {1, 1}}));
  const dvar_vector b = nograd_assign(vector_at(1, {1, 2}));
  EXPECT_FATAL(lower_triangular_solve(m, b), 1, " Incompatible vector and matrix sizes in solve \n");
}

TEST(VariableTriangularLogDeterminant, SumsLogsOfTheDiagonalWithItsSign) {
  gradient_structure engine;
  struct diagonal_case {
    std::vector<double> diagonal;
    int sign;
  };
  // The diagonal products all have magnitude 6, so one logarithm serves every case and only the
  // sign tells them apart: one negative element gives -1, two give 1.
  const diagonal_case cases[] = {{{-2, 3}, -1}, {{2, 3}, 1}, {{-2, -3}, 1}};
  for (const diagonal_case& c : cases) {
    for (int lb : index_bases()) {
      SCOPED_TRACE(lb);
      auto ln_det_of = [&, lb](const dvar_vector& x, int& sign) {
        dvar_matrix m(lb, lb + 1, lb, lb + 1);
        m(lb, lb) = x(1);
        // Large off-diagonal values expose a general determinant: for the diagonal (-2, 3) it
        // would be -6 + 3500 = 3494 instead of -6.
        m(lb + 1, lb) = 50.0;
        m(lb, lb + 1) = -70.0;
        m(lb + 1, lb + 1) = x(2);
        return lower_triangular_ln_det(m, sign);
      };
      const dvector x = make_point(1, c.diagonal);
      int sign = 0;
      {
        const dvar_vector xv = nograd_assign(x);
        EXPECT_NEAR(value(ln_det_of(xv, sign)), std::log(6.0), 1e-15);
        EXPECT_EQ(sign, c.sign);
      }
      // d/dM(i,i) = 1 / M(i,i)
      expect_gradient_agrees(
          "lower_triangular_ln_det",
          [&](const dvar_vector& xv) {
            // The call needs somewhere to put the sign, but only the logarithm is differentiated.
            int s;
            return ln_det_of(xv, s);
          },
          x, {1.0 / c.diagonal[0], 1.0 / c.diagonal[1]}, 1e-6);
    }
  }
}

}  // namespace
