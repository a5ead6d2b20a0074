// Orthonormal polynomial bases at equally spaced points: the known columns,
// orthonormality of every form, the column cut, the flat stretches of the
// constant-begin forms with their warnings, the grid basis, and the
// step-function basis with its printed diagnostics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fvar.hpp>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Columns of b are of unit length and mutually orthogonal.
void expect_orthonormal_columns(const dmatrix& b, const std::string& name, double tol = 1e-10) {
  const dmatrix gram = trans(b) * b;
  for (int p = gram.rowmin(); p <= gram.rowmax(); ++p) {
    for (int q = gram.colmin(); q <= gram.colmax(); ++q) {
      EXPECT_NEAR(gram(p, q), p == q ? 1.0 : 0.0, tol) << name << " columns " << p << ", " << q;
    }
  }
}

void expect_same_matrix(const dmatrix& a, const dmatrix& b, double tol, const std::string& name) {
  ASSERT_EQ(a.rowmin(), b.rowmin()) << name;
  ASSERT_EQ(a.rowmax(), b.rowmax()) << name;
  ASSERT_EQ(a.colmin(), b.colmin()) << name;
  ASSERT_EQ(a.colmax(), b.colmax()) << name;
  for (int i = a.rowmin(); i <= a.rowmax(); ++i) {
    for (int j = a.colmin(); j <= a.colmax(); ++j)
      EXPECT_NEAR(a(i, j), b(i, j), tol) << name << " (" << i << ", " << j << ")";
  }
}

void expect_rows_equal(const dmatrix& b, int first, int last, const std::string& name) {
  for (int i = first + 1; i <= last; ++i) {
    for (int p = b.colmin(); p <= b.colmax(); ++p)
      EXPECT_EQ(b(i, p), b(first, p)) << name << " row " << i << " column " << p;
  }
}

}  // namespace

TEST(Orthpoly, HasTheKnownColumns) {
  const dmatrix b = orthpoly(5, 2);
  ASSERT_EQ(b.rowmin(), 1);
  ASSERT_EQ(b.rowmax(), 5);
  ASSERT_EQ(b.colmin(), 0);
  ASSERT_EQ(b.colmax(), 2);
  const double known[5][3] = {{0.447214, -0.632456, 0.534522},
                              {0.447214, -0.316228, -0.267261},
                              {0.447214, 0.0, -0.534522},
                              {0.447214, 0.316228, -0.267261},
                              {0.447214, 0.632456, 0.534522}};
  for (int j = 1; j <= 5; ++j) {
    for (int p = 0; p <= 2; ++p) EXPECT_NEAR(b(j, p), known[j - 1][p], 1e-6) << j << ", " << p;
    EXPECT_NEAR(b(j, 1), (j - 3) / std::sqrt(10.0), 1e-14) << j;
  }
  for (int n : {1, 4, 9}) {
    const dmatrix constant = orthpoly(n, 0);
    ASSERT_EQ(constant.colmax(), 0);
    for (int j = 1; j <= n; ++j) EXPECT_NEAR(constant(j, 0), 1 / std::sqrt(n), 1e-15) << n;
  }
}

TEST(Orthpoly, EveryFormHasOrthonormalColumns) {
  struct basis_case {
    std::string name;
    dmatrix basis;
    double tol = 1e-10;
  };
  const std::vector<basis_case> cases = {
      {"orthpoly(12, 5)", orthpoly(12, 5)},
      {"orthpoly(30, 8)", orthpoly(30, 8)},
      // One pass of Gram-Schmidt over the powers up to 10^9 keeps
      // orthogonality only to about the basis's condition times the rounding.
      {"orthpoly(10, 9)", orthpoly(10, 9), 1e-8},
      {"orthpoly(12, 5, 2)", orthpoly(12, 5, 2)},
      {"orthpoly_constant_begin(15, 4, 3)", orthpoly_constant_begin(15, 4, 3)},
      {"orthpoly_constant_begin_end(20, 5, 4, 2, 3)", orthpoly_constant_begin_end(20, 5, 4, 2, 3)},
      {"orthpoly_constant_begin_end(20, 5, 1, 1, 2)", orthpoly_constant_begin_end(20, 5, 1, 1, 2)},
  };
  for (const basis_case& c : cases) expect_orthonormal_columns(c.basis, c.name, c.tol);
}

TEST(Orthpoly, SkipKeepsTheColumnNumbersOfTheFullBasis) {
  const dmatrix full = orthpoly(8, 4);
  expect_same_matrix(orthpoly(8, 4, 0), full, 0.0, "skip 0");
  const dmatrix tail = orthpoly(8, 4, 2);
  EXPECT_EQ(tail.colmin(), 2);
  EXPECT_EQ(tail.colmax(), 4);
  const dmatrix last = orthpoly(8, 4, 4);
  ASSERT_EQ(last.colmin(), 4);
  ASSERT_EQ(last.colmax(), 4);
  for (int j = 1; j <= 8; ++j) {
    for (int p = 2; p <= 4; ++p) EXPECT_EQ(tail(j, p), full(j, p));
    EXPECT_EQ(last(j, 4), full(j, 4));
  }
}

TEST(OrthpolyConstantBegin, HoldsTheBasisFlatOverTheFirstPoints) {
  expect_same_matrix(orthpoly_constant_begin(9, 3, 1), orthpoly(9, 3), 0.0, "nconst 1");
  const dmatrix flat = orthpoly_constant_begin(9, 3, 3);
  expect_rows_equal(flat, 1, 3, "nconst 3");
  // The abscissa is 1, 1, 1, 2, 3, ..., 7: column 1 is it centred and
  // scaled to unit length.
  const double x[9] = {1, 1, 1, 2, 3, 4, 5, 6, 7};
  const double mean = 30.0 / 9.0;
  double length = 0.0;
  for (double xi : x) length += (xi - mean) * (xi - mean);
  for (int j = 1; j <= 9; ++j) EXPECT_NEAR(flat(j, 1), (x[j - 1] - mean) / std::sqrt(length), 1e-14) << j;
}

TEST(OrthpolyConstantBeginEnd, HoldsTheHigherPowersFlatOverTheLastPoints) {
  expect_rows_equal(orthpoly_constant_begin_end(10, 3, 1, 1, 2), 9, 10, "end 2");
  const dmatrix both = orthpoly_constant_begin_end(12, 3, 3, 1, 3);
  expect_rows_equal(both, 1, 3, "begin 3");
  expect_rows_equal(both, 10, 12, "end 3");
  // Scaling the abscissae by 1/n changes no span: without flat stretches
  // the basis is orthpoly's.
  expect_same_matrix(orthpoly_constant_begin_end(11, 4, 1, 5, 3), orthpoly(11, 4), 1e-10, "no flat parts");
  // Below enddeg the power keeps rising to the end: column 1 is orthpoly's
  // straight line.
  const dmatrix high_only = orthpoly_constant_begin_end(10, 3, 1, 2, 3);
  for (int j = 1; j <= 10; ++j) EXPECT_NEAR(high_only(j, 1), orthpoly(10, 1)(j, 1), 1e-12) << j;
}

TEST(OrthpolyConstantBegin, WarnsOfTooManyConstantPointsOrTooHighADegreeAndGoesOn) {
  struct warning_case {
    dmatrix (*build)();
    std::string expected;
  };
  const std::vector<warning_case> cases = {
      {[] { return orthpoly_constant_begin(10, 3, 3); }, ""},
      {[] { return orthpoly_constant_begin(10, 6, 5); }, "deg too large in orthpoly_constant_begin\n"},
      {[] { return orthpoly_constant_begin(4, 1, 4); },
       "nconst too large in orthpoly_constant_begin\ndeg too large in orthpoly_constant_begin\n"},
      {[] { return orthpoly_constant_begin_end(4, 1, 4, 1, 1); },
       "nconst_begin too large in orthpoly_constant_begin\ndeg too large in orthpoly_constant_begin\n"},
      {[] { return orthpoly_constant_begin_end(10, 8, 3, 1, 1); },
       "deg too large in orthpoly_constant_begin\n"},
  };
  for (const warning_case& c : cases) {
    testing::internal::CaptureStderr();
    const dmatrix b = c.build();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    EXPECT_EQ(b.rowmin(), 1);
    EXPECT_EQ(b.colmin(), 0);
  }
}

TEST(Orthpoly2, GridFunctionsAreOrthonormalAndStartFromTheConstant) {
  const int degx = 2, degy = 3, nx = 5, ny = 4;
  const d4_array r = orthpoly2(degx, degy, nx, ny);
  EXPECT_EQ(r.indexmin(), 0);
  EXPECT_EQ(r.indexmax(), degx);
  for (int i = 0; i <= degx; ++i) {
    for (int j = 0; j <= degy; ++j) {
      for (int k = 0; k <= degx; ++k) {
        for (int l = 0; l <= degy; ++l) {
          EXPECT_NEAR(dot(r(i, j), r(k, l)), (i == k && j == l) ? 1.0 : 0.0, 1e-10)
              << i << j << " . " << k << l;
        }
      }
    }
  }
  for (int k = 1; k <= nx; ++k) {
    for (int l = 1; l <= ny; ++l) {
      EXPECT_NEAR(r(0, 0, k, l), 1 / std::sqrt(nx * ny), 1e-15);
      // The centred coordinates over [0, 1]: (k - 3)/4 with sum of squares
      // 10/16 per column of the grid, (l - 2.5)/3 with 5/9 per row.
      EXPECT_NEAR(r(1, 0, k, l), (k - 3) / 4.0 / std::sqrt(ny * 10 / 16.0), 1e-14);
      EXPECT_NEAR(r(0, 1, k, l), (l - 2.5) / 3.0 / std::sqrt(nx * 5 / 9.0), 1e-14);
    }
  }
}

TEST(SeldifBasis, ReturnsTheLowerTriangleOfOnesAndPrintsTheCheck) {
  testing::internal::CaptureStdout();
  const dmatrix l = seldif_basis(3);
  const std::string out = testing::internal::GetCapturedStdout();
  std::cout.precision(6);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(l(i, j), j <= i ? 1.0 : 0.0);
  }
  // M's rows are (1,1,1)/sqrt3, (-2,1,1)/sqrt6, (0,-1,1)/sqrt2, and inv(L)
  // takes differences of neighbouring rows of M' = M transposed.
  EXPECT_EQ(out,
            "          1          0          0\n"
            "          1          1          0\n"
            "          1          1          1\n\n"
            " 0.5774 1.225 1.414\n\n"
            " 0 -0.8165 -0.7071\n\n"
            " 0.5774 -0.2391 -0.2391\n"
            " 0 1.225 0.5176\n"
            " 0 0 1.414\n"
            "-0.3382\n"
            "0.7321\n");
}

TEST(SeldifBasis, SmallBasesPrintTheRowsTheyHave) {
  for (int n : {1, 2}) {
    testing::internal::CaptureStdout();
    const dmatrix l = seldif_basis(n);
    const std::string out = testing::internal::GetCapturedStdout();
    std::cout.precision(6);
    EXPECT_EQ(l.rowmax(), n);
    EXPECT_EQ(l(n, 1), 1.0);
    // L and two line ends, the diagonal and the superdiagonal with two each,
    // then one line per row of R.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), n + 5 + n) << out;
  }
}
