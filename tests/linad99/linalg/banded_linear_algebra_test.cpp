// The constant band linear algebra: the band factor against the dense one
// and L L' against the band, for bandwidths 1, 2 and 5 up to order 200 at
// every origin; the log-determinant and every band solve against the dense
// routines of the same matrix; failed pivots in each form; the trust bound;
// the norms; the bound errors of the substitutions.
#include <cmath>
#include <fvar.hpp>
#include <string>
#include <vector>

#include "banded_test_matrices.hpp"
#include "fatal_expect.hpp"
#include "linalg_values.hpp"

namespace {

// The values depend on the index itself and not on the distance from lb. Vectors of the same
// length and phase but of different origins therefore hold different numbers.
dvector right_hand_side(int lb, int n, double phase) {
  dvector b(lb, lb + n - 1);
  for (int i = lb; i < lb + n; ++i) b(i) = std::cos(phase + 0.7 * i);
  return b;
}

// The tolerance is absolute for expected values up to 1 in size and relative above: with 1e-12 an
// expected 50 allows 5e-11. A tolerance of 0 demands equality. The bounds are asserted first so
// that the loop stays inside both vectors.
void expect_same_vector(const dvector& x, const dvector& expected, double tol) {
  ASSERT_EQ(x.indexmin(), expected.indexmin());
  ASSERT_EQ(x.indexmax(), expected.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    EXPECT_NEAR(x(i), expected(i), tol * std::fmax(1.0, std::fabs(expected(i)))) << "at " << i;
  }
}

}  // namespace

TEST(BandedCholesky, FactorReproducesTheBandAndEqualsTheDenseFactor) {
  for (const band_shape& c : band_shapes({1, 2, 7, 200})) {
    SCOPED_TRACE(name_of(c));
    const banded_symmetric_dmatrix s = constant_band(c);
    // The flag starts at a value that is neither success nor failure, so the 0 below must have
    // been written by the call.
    int ierr = 7;
    const banded_lower_triangular_dmatrix l = choleski_decomp(s, ierr);
    EXPECT_EQ(ierr, 0);
    ASSERT_EQ(l.indexmin(), c.lb);
    ASSERT_EQ(l.indexmax(), c.ub());
    ASSERT_EQ(l.bandwidth(), c.bw);
    // A band factor has no fill outside the band, so the dense algorithm
    // forms the same numbers.
    const dmatrix dense = choleski_decomp(dmatrix(s));
    for (int i = c.lb; i <= c.ub(); ++i) {
      EXPECT_GT(l(i, i), 0.0);
      // The first column inside the band is i - width + 1, but not before the first column of the
      // matrix. With width 2 the first row has only its diagonal, and each later row has two
      // elements.
      for (int j = max(c.lb, i - c.width() + 1); j <= i; ++j) {
        EXPECT_EQ(l(i, j), dense(i, j)) << i << ", " << j;
        double llt = 0.0;
        // Element (i, j) of L L' is the sum over k of l(i, k) l(j, k). It can stop at j because L
        // is lower triangular, and start at the first band column of row i because l(i, k) is zero
        // before it.
        for (int k = max(c.lb, i - c.width() + 1); k <= j; ++k) llt += l(i, k) * l(j, k);
        EXPECT_NEAR(llt, s(i, j), 1e-13 * std::fmax(1.0, std::fabs(s(i, j)))) << i << ", " << j;
      }
    }
    // The quiet form and the trust-bound form give the same factor.
    ierr = 1;
    const banded_lower_triangular_dmatrix quiet = quiet_choleski_decomp(s, ierr);
    EXPECT_EQ(ierr, 0);
    // The flag is set again, since the call before has cleared it. Success has to reset it here
    // too.
    ierr = 1;
    const banded_lower_triangular_dmatrix trusted = choleski_decomp_trust_bound(s, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(s.indexmin(), c.lb);
    for (int i = c.lb; i <= c.ub(); ++i) {
      for (int j = max(c.lb, i - c.width() + 1); j <= i; ++j) {
        EXPECT_EQ(quiet(i, j), l(i, j));
        EXPECT_EQ(trusted(i, j), l(i, j));
      }
    }
    int sign = 0;
    // The dense routine returns the logarithm and gives the sign separately. The allowed error
    // grows with the order, to 2e-9 for order 200, because the logarithm is a sum with one term
    // per row.
    EXPECT_NEAR(ln_det_choleski(s, ierr), ln_det(dmatrix(s), sign), 1e-11 * c.n);
    EXPECT_EQ(ierr, 0);
  }
}

TEST(BandedSolves, AgreeWithTheDenseSolvesOfTheSameMatrix) {
  for (const band_shape& c : band_shapes({1, 2, 7, 200})) {
    SCOPED_TRACE(name_of(c));
    const banded_symmetric_dmatrix s = constant_band(c);
    const dmatrix full = dmatrix(s);
    const dvector b = right_hand_side(c.lb, c.n, 0.2);
    int ierr = 7;
    const banded_lower_triangular_dmatrix l = choleski_decomp(s, ierr);
    // Forward and back substitution are compared on the factor alone, so an error in them is not
    // mixed with one in the factorization.
    expect_same_vector(solve(l, b), lower_triangular_solve(dmatrix(l), b), 1e-13);
    expect_same_vector(solve_trans(l, b), lower_triangular_solve_trans(dmatrix(l), b), 1e-13);
    expect_same_vector(solve(s, b), solve(full, b), 1e-12);
    expect_same_vector(solve(s, b, ierr), solve(full, b), 1e-12);
    EXPECT_EQ(ierr, 0);
    // S and b keep their origins.
    EXPECT_EQ(s.indexmin(), c.lb);
    EXPECT_EQ(b.indexmin(), c.lb);
    // Three right-hand sides as the columns of B.
    dmatrix rhs(c.lb, c.ub(), 1, 3);
    // The column number serves as the phase, which makes the three right-hand sides different. A
    // solve that mixed up columns would show.
    for (int j = 1; j <= 3; ++j) rhs.colfill(j, right_hand_side(c.lb, c.n, j));
    const dmatrix x = solve(s, rhs, ierr);
    EXPECT_EQ(ierr, 0);
    const dmatrix expected = solve(full, rhs);
    ASSERT_EQ(x.rowmin(), c.lb);
    ASSERT_EQ(x.colmin(), 1);
    ASSERT_EQ(x.colmax(), 3);
    for (int i = c.lb; i <= c.ub(); ++i) {
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(x(i, j), expected(i, j), 1e-12) << i << ", " << j;
    }
  }
}

TEST(BandedSolves, ASymmetricSolveTakesAVectorOfAnotherOriginAndLeavesItsOrigin) {
  const band_shape c{1, 6, 2};
  const banded_symmetric_dmatrix s = constant_band(c);
  // b0 runs from 0 to 5 while the matrix runs from 1 to 6. The lengths agree, and the symmetric
  // solve needs no more than that.
  const dvector b0 = right_hand_side(0, 6, 0.5);
  const dvector x = solve(s, b0);
  EXPECT_EQ(b0.indexmin(), 0);
  // The vector is built from 0 and then shifted, which keeps its values. Building it from 1 would
  // give other cosines and a different system.
  dvector b1 = right_hand_side(0, 6, 0.5);
  b1.shift(1);
  expect_same_vector(x, solve(s, b1), 0.0);
}

TEST(BandedCholesky, ANonPositivePivotSetsTheFlagAndKeepsTheRowsBeforeIt) {
  // Diagonal (1, 1, 1), off-diagonal (2, 2): row 2 fails with p = -3.
  banded_symmetric_dmatrix s(1, 3, 2);
  s(1, 1) = s(2, 2) = s(3, 3) = 1.0;
  s(2, 1) = s(3, 2) = 2.0;
  struct form {
    std::string name;
    banded_lower_triangular_dmatrix (*f)(const banded_symmetric_dmatrix&, int&);
    std::string message;
  };
  const std::string text = "Error matrix not positive definite in choleski_decomp\n";
  // choleski_decomp is overloaded, and the type of the function pointer picks the band form. The
  // forms differ only in the message: the quiet one writes nothing to the error stream.
  for (const form& f : std::vector<form>{{"choleski_decomp", choleski_decomp, text},
                                         {"quiet_choleski_decomp", quiet_choleski_decomp, ""}}) {
    SCOPED_TRACE(f.name);
    int ierr = 0;
    testing::internal::CaptureStderr();
    const banded_lower_triangular_dmatrix l = f.f(s, ierr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), f.message);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(l(1, 1), 1.0);
    // l(2, 1) = 2 / 1 is computed before the pivot 1 - 2 * 2 = -3 is tested, so it is kept. The
    // failed diagonal and the whole row after it remain zero.
    EXPECT_EQ(l(2, 1), 2.0);
    EXPECT_EQ(l(2, 2), 0.0);
    EXPECT_EQ(l(3, 2), 0.0);
    EXPECT_EQ(l(3, 3), 0.0);
  }
  int ierr = 0;
  testing::internal::CaptureStderr();
  // With no usable factor the log-determinant is infinite, and the caller must look at the flag.
  // The message of the ordinary form is written on this path too.
  EXPECT_TRUE(std::isinf(ln_det_choleski(s, ierr)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text);
  EXPECT_EQ(ierr, 1);
}

TEST(BandedTrustBound, FailedPivotsGiveTheBoundAlongTheDirectionOfNegativeCurvature) {
  struct trust_case {
    std::string name;
    int lb, bw, ierr_on_entry;
    // diagonals[k] is the k-th diagonal below the main one, listed from its first column, so
    // diagonals[1][0] is the element in the second row and first column. factor uses the same
    // layout.
    std::vector<std::vector<double>> diagonals;
    int ierr;
    std::vector<std::vector<double>> factor;  // diagonal by diagonal
    std::string message;
  };
  const std::string text = "Error matrix not positive definite in choleski_decomp\n";
  // The bound replaces the first diagonal element of the factor. For v = (-2, 1, 0) the curvature
  // is 4 - 8 + 1 = -3 and v'v = 5, which gives 0.6. For v = (4, -2, 1) it is again -3, with v'v =
  // 21, which gives 1/7.
  const std::vector<trust_case> cases{
      {"diagonal band: square roots", 1, 1, 1, {{4, 9, 2.25}}, 0, {{2, 3, 1.5}}, ""},
      {"row 2 fails with p = -3, v = (-2, 1, 0)", 1, 2, 0, {{1, 1, 1}, {2, 2}}, 1, {{0.6, 0, 0}, {2, 0}}, ""},
      {"the same from 0", 0, 2, 0, {{1, 1, 1}, {2, 2}}, 1, {{0.6, 0, 0}, {2, 0}}, ""},
      {"row 3 fails with p = -3, v = (4, -2, 1)", 1, 2, 0, {{1, 5, 1}, {2, 2}}, 1, {{1.0 / 7, 1, 0}, {2, 2}}, ""},
      {"a failed first pivot gives zeros and the message", 1, 2, 0, {{-1, 1, 1}, {0.5, 0.5}}, 1,
       {{0, 0, 0}, {0, 0}}, text},
      {"a flag set on entry silences it", 1, 2, 1, {{-1, 1, 1}, {0.5, 0.5}}, 1, {{0, 0, 0}, {0, 0}}, ""},
  };
  for (const trust_case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.diagonals[0].size());
    banded_symmetric_dmatrix s(c.lb, c.lb + n - 1, c.bw);
    for (int k = 0; k < c.bw; ++k) {
      for (int i = c.lb + k; i < c.lb + n; ++i) s(i, i - k) = c.diagonals[k][i - c.lb - k];
    }
    // The flag is also an input of this form: a failed first pivot writes the message when it
    // enters as 0 and is silent when it enters as 1.
    int ierr = c.ierr_on_entry;
    testing::internal::CaptureStderr();
    const banded_lower_triangular_dmatrix l = choleski_decomp_trust_bound(s, ierr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(ierr, c.ierr);
    ASSERT_EQ(l.indexmin(), c.lb);
    EXPECT_EQ(s.indexmin(), c.lb);
    for (int k = 0; k < c.bw; ++k) {
      for (int i = c.lb + k; i < c.lb + n; ++i) {
        EXPECT_NEAR(l(i, i - k), c.factor[k][i - c.lb - k], 1e-15) << i << ", " << i - k;
      }
    }
  }
}

// At bandwidths 3 and 4 the direction's entries gather several terms of the
// factor. Independently of it: with f the failing row, v(f) = 1 and the rows
// before f of S's leading block annihilating v, v = (-S_ff^-1 s_f, 1), and
// the bound is -(v' S v)/(v' v) over that block.
TEST(BandedTrustBound, WiderBandsGiveTheBoundOfTheDenseDirection) {
  struct wide_case {
    int bw, failing;  // the failing row counted from 0
    std::vector<std::vector<double>> diagonals;
  };
  const std::vector<wide_case> cases{
      {3, 3, {{4, 5, 6, 1, 3}, {2, 2, 3, 1}, {1, -1, 2}}},
      {4, 4, {{4, 5, 6, 5, 1, 3}, {2, 2, 3, 1, 1}, {1, -1, 2, 1}, {1, -1, 2}}},
  };
  for (const wide_case& c : cases) {
    // The same matrix is built from both origins, so the bound must not depend on where the
    // indices start.
    for (int lb : {1, 0}) {
      SCOPED_TRACE("bandwidth " + std::to_string(c.bw) + " from " + std::to_string(lb));
      const int n = static_cast<int>(c.diagonals[0].size());
      banded_symmetric_dmatrix s(lb, lb + n - 1, c.bw);
      for (int k = 0; k < c.bw; ++k) {
        for (int i = lb + k; i < lb + n; ++i) s(i, i - k) = c.diagonals[k][i - lb - k];
      }
      const dmatrix dense(s);
      // The failing row is counted from 0 in the table and turned into an index of this matrix
      // here. The block before it covers lb to f - 1.
      const int f = lb + c.failing;
      dmatrix block(lb, f - 1, lb, f - 1);
      dvector column(lb, f - 1);
      for (int i = lb; i < f; ++i) {
        column(i) = dense(i, f);
        for (int j = lb; j < f; ++j) block(i, j) = dense(i, j);
      }
      const dvector head = solve(block, column);
      dvector v(lb, f);
      for (int i = lb; i < f; ++i) v(i) = -head(i);
      v(f) = 1.0;
      // For this v the form v'Sv reduces to S_ff - s_f' S_ff^-1 s_f with the inverse taken of the
      // leading block, which is the value of the failed pivot itself.
      double curvature = 0.0;
      for (int i = lb; i <= f; ++i) {
        for (int j = lb; j <= f; ++j) curvature += v(i) * dense(i, j) * v(j);
      }
      // Confirms that the table entry really has a direction of negative curvature. Otherwise the
      // bound compared below would have no meaning.
      ASSERT_LT(curvature, 0.0);
      int ierr = 0;
      const banded_lower_triangular_dmatrix l = choleski_decomp_trust_bound(s, ierr);
      EXPECT_EQ(ierr, 1);
      EXPECT_NEAR(l(lb, lb), -curvature / norm2(v), 1e-13);
    }
  }
}

TEST(BandedNorms, CountEveryElementOfTheSymmetricMatrix) {
  banded_symmetric_dmatrix s(1, 2, 2);
  s(1, 1) = 1;
  s(2, 2) = 2;
  s(2, 1) = 3;
  // The off-diagonal 3 is stored once but stands in the matrix twice: 1 + 4 + 2 * 9 = 23.
  EXPECT_EQ(norm2(s), 23.0);
  EXPECT_EQ(norm(s), std::sqrt(23.0));
  const band_shape c{0, 7, 5};
  const banded_symmetric_dmatrix wide = constant_band(c);
  EXPECT_NEAR(norm2(wide), norm2(dmatrix(wide)), 1e-13);
  EXPECT_EQ(norm2(banded_symmetric_dmatrix()), 0.0);
}

TEST(BandedSolvesDeathTest, SubstitutionsRefuseAVectorOfOtherBounds) {
  banded_lower_triangular_dmatrix l(1, 3, 2);
  for (int i = 1; i <= 3; ++i) l(i, i) = 1.0;
  // The length is right and only the origin differs, 0 to 2 against 1 to 3. The triangular
  // substitutions reject this, while the symmetric solve accepts it.
  const dvector b = right_hand_side(0, 3, 0.0);
  EXPECT_FATAL(solve(l, b), 1, " Incompatible vector and matrix sizes in solve \n");
  EXPECT_FATAL(solve_trans(l, b), 1, "incompatible size in solve_trans\n");
  // For the symmetric solve it takes a different length, four values against order 3, to be
  // refused.
  EXPECT_FATAL(solve(banded_symmetric_dmatrix(1, 3, 2), right_hand_side(1, 4, 0.0)), 1,
               " Incompatible vector and matrix sizes in solve \n");
}
