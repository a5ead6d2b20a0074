// LU decomposition, inverse, determinant and log-determinant of constant
// matrices: known values of a table of matrices at index bases 0, 1 and 5,
// the pivoting rules (ties to the later row, an all-zero candidate column,
// the tiny pivots of each variant), the pivot records, the singular and
// non-square paths with their messages, and the empty range.
#include <cmath>
#include <fvar.hpp>
#include <string>

#include "fatal_expect.hpp"
#include "linalg_values.hpp"

namespace {

struct known_matrix {
  const char* name;
  rows_of m;
  rows_of inverse;
  double det;
  double log_abs_det;
  int sign;
};

const known_matrix known[] = {
    {"one by one negative", {{-4}}, {{-0.25}}, -4.0, std::log(4.0), -1},
    // Needs one row interchange: parity -1, pivots 3 and 2/3.
    {"interchange", {{1, 2}, {3, 4}}, {{-2, 1}, {1.5, -0.5}}, -2.0, std::log(2.0), -1},
    // Two negative pivots (-2, -2.5) and no interchange: sign +1.
    {"two negative pivots", {{-2, 1}, {1, -3}}, {{-0.6, -0.2}, {-0.2, -0.4}}, 5.0, std::log(5.0), 1},
    {"second difference",
     {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},
     {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}},
     4.0,
     std::log(4.0),
     1},
    {"general four by four",
     {{4, 3, 2, 1}, {3, 4, 3, 2}, {2, 3, 4, 3}, {1, 2, 3, 4}},
     {{0.6, -0.5, 0, 0.1}, {-0.5, 1, -0.5, 0}, {0, -0.5, 1, -0.5}, {0.1, 0, -0.5, 0.6}},
     20.0,
     std::log(20.0),
     1},
};

TEST(ConstantInverse, KnownInversesAtEveryIndexBase) {
  for (const known_matrix& c : known) {
    for (int lb : index_bases()) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(lb));
      const dmatrix m = square_at(lb, c.m);
      expect_matrix_near(inv(m), lb, lb, c.inverse, 1e-14);
      // The argument is left as it was.
      expect_matrix_near(m, lb, lb, c.m, 0.0);
    }
  }
}

TEST(ConstantInverse, WithLogDeterminantGivesInverseLogAndSign) {
  for (const known_matrix& c : known) {
    for (int lb : index_bases()) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(lb));
      double log_det = 99.0;
      int sign = 99;
      const dmatrix y = inv(square_at(lb, c.m), log_det, sign);
      expect_matrix_near(y, lb, lb, c.inverse, 1e-14);
      EXPECT_NEAR(log_det, c.log_abs_det, 1e-14);
      EXPECT_EQ(sign, c.sign);
    }
  }
}

TEST(ConstantDeterminant, KnownDeterminantsAndLogDeterminantsAtEveryIndexBase) {
  for (const known_matrix& c : known) {
    for (int lb : index_bases()) {
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(lb));
      const dmatrix m = square_at(lb, c.m);
      EXPECT_NEAR(det(m), c.det, 1e-13 * std::fabs(c.det));
      int sign = 99;
      EXPECT_NEAR(ln_det(m, sign), c.log_abs_det, 1e-14);
      EXPECT_EQ(sign, c.sign);
      expect_matrix_near(m, lb, lb, c.m, 0.0);
    }
  }
}

TEST(ConstantDeterminant, TiedCandidatesPickTheLaterRowAndZeroPivotsBecomeTiny) {
  // Column 1 ties between rows 1 and 2, so row 2 is the pivot (parity -1);
  // the second pivot is exactly 0 and becomes 1e-50: det is -1e-50, not 0.
  EXPECT_EQ(det(square_at(1, {{1, 1}, {1, 1}})), -1.0 * 1.0 * 1e-50);
  // Column 2's candidates after elimination are all 0: the last row is the
  // pivot row (a second interchange, parity +1) and two pivots become tiny.
  const rows_of zero_column = {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}};
  for (int lb : index_bases()) {
    EXPECT_EQ(det(square_at(lb, zero_column)), 1.0 * 1.0 * 1e-50 * 1e-50) << "from " << lb;
  }
  int sign = 0;
  EXPECT_NEAR(ln_det(square_at(1, {{1, 1}, {1, 1}}), sign), std::log(1e-50), 1e-12);
  EXPECT_EQ(sign, -1);
}

TEST(LuDecomposition, VariantsKeepTheirPivotRecordsAndTinyPivots) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    const rows_of tied = {{1, 1}, {1, 1}};
    dmatrix a = square_at(lb, tied);
    ivector indx(lb, lb + 1);
    double d = 0.0;
    ludcmp(a, indx, d);
    EXPECT_EQ(indx(lb), lb + 1);
    EXPECT_EQ(indx(lb + 1), lb + 1);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(a(lb + 1, lb + 1), 1e-20);

    dmatrix b = square_at(lb, {{1, 2, 0}, {3, 4, 0}, {0, 0, 1}});
    ivector perm(lb, lb + 2);
    ludcmp_index(b, perm, d);
    EXPECT_EQ(perm(lb), lb + 1);
    EXPECT_EQ(perm(lb + 1), lb);
    EXPECT_EQ(perm(lb + 2), lb + 2);
    EXPECT_EQ(d, -1.0);

    dmatrix c = square_at(lb, tied);
    ludcmp_index(c, indx, d);
    EXPECT_EQ(c(lb + 1, lb + 1), 1e-50);
  }
}

TEST(LuDecomposition, BackSubstitutionSolvesIntoTheCallersVector) {
  for (int lb : index_bases()) {
    SCOPED_TRACE(lb);
    // A x = b with x = (1, 1, -1). Row 3 is the first pivot row and its b is
    // 0, so the forward pass starts its sums after that leading zero.
    const rows_of a_rows = {{0, 1, 2}, {1, 2, 1}, {2, 1, 3}};
    dmatrix a = square_at(lb, a_rows);
    ivector indx(lb, lb + 2);
    double d;
    ludcmp(a, indx, d);
    dvector b = vector_at(lb, {-1, 2, 0});
    lubksb(a, indx, b);
    EXPECT_EQ(indx(lb), lb + 2);
    expect_vector_near(b, lb, {1, 1, -1}, 1e-14);
  }
}

TEST(ConstantInverse, RowOfZerosReportsSingularAndGoesOn) {
  testing::internal::CaptureStderr();
  const dmatrix y = inv(square_at(0, {{1, 2}, {0, 0}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in matrix inverse -- matrix singular in inv(dmatrix)\n");
  EXPECT_EQ(y.rowmin(), 0);
  EXPECT_EQ(y.rowmax(), 1);
}

TEST(ConstantDeterminant, RowOfZerosGivesZeroAndSignZeroSilently) {
  for (int lb : index_bases()) {
    testing::internal::CaptureStderr();
    const dmatrix m = square_at(lb, {{1, 2, 3}, {0, 0, 0}, {4, 5, 7}});
    EXPECT_EQ(det(m), 0.0);
    int sign = 99;
    ln_det(m, sign);
    EXPECT_EQ(sign, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(ConstantDeterminant, EmptyRangeGivesOneAndLogZeroWithSignOne) {
  const dmatrix empty;
  EXPECT_EQ(det(empty), 1.0);
  int sign = 0;
  EXPECT_EQ(ln_det(empty, sign), 0.0);
  EXPECT_EQ(sign, 1);
  EXPECT_EQ(inv(empty).rowsize(), 0);
}

TEST(ConstantDeterminantDeathTest, NonSquareEndsWithStatusOne) {
  const dmatrix wide = matrix_at(1, 1, {{1, 2, 3}, {4, 5, 6}});
  const dmatrix shifted = matrix_at(0, 1, {{1, 2}, {3, 4}});
  int sign;
  EXPECT_FATAL(det(wide), 1, "Matrix not square in routine det()\n");
  EXPECT_FATAL(ln_det(shifted, sign), 1, "Matrix not square in routine det()\n");
}

// The public decomposition and back-substitution read the square of the
// first row: a shorter row or too few rows, and a pivot record or right-hand
// side shorter than that range, end the run instead of being read past.
TEST(LuDecompositionDeathTest, ArgumentsThatDoNotHoldTheSquareEndTheRun) {
  dmatrix short_row = short_second_row();
  dmatrix too_few_rows = matrix_at(1, 1, {{1, 2}});
  dmatrix good = square_at(1, {{2, 1}, {1, 3}});
  ivector indx(1, 2);
  ivector short_indx(1, 1);
  dvector b = vector_at(1, {3, 5});
  dvector short_b = vector_at(1, {3});
  double d;
  EXPECT_FATAL(ludcmp(short_row, indx, d), 1, "Error matrix not square in ludcmp()\n");
  EXPECT_FATAL(ludcmp_index(too_few_rows, indx, d), 1, "Error matrix not square in ludcmp_index()\n");
  EXPECT_FATAL(ludcmp(good, short_indx, d), 1, " Incompatible vector and matrix sizes in ludcmp \n");
  EXPECT_FATAL(lubksb(short_row, indx, b), 1, "Error matrix not square in lubksb()\n");
  EXPECT_FATAL(lubksb(good, indx, short_b), 1, " Incompatible vector and matrix sizes in lubksb \n");
}

TEST(ConstantInverse, NonSquareReportsAndInvertsOverTheRowRange) {
  // Rows 1..2 of a 2 x 3 matrix: the leading 2 x 2 block is inverted.
  testing::internal::CaptureStderr();
  const dmatrix y = inv(matrix_at(1, 1, {{1, 2, 9}, {3, 4, 9}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " Error in dmatrix inv(_CONST dmatrix&) -- matrix not square \n");
  expect_matrix_near(y, 1, 1, {{-2, 1}, {1.5, -0.5}}, 1e-14);
}

TEST(ConstantInverse, RowsShorterThanTheRangeAreNotReadBeyondTheirEnd) {
  // The first row covers 1..2 but row 2 holds only column 1: its missing
  // element reads as 0, so the matrix inverted is [[2, 1], [4, 0]].
  expect_matrix_near(inv(short_second_row()), 1, 1, {{0, 0.25}, {1, -0.5}}, 1e-14);
}

}  // namespace
