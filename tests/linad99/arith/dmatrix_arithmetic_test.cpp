// Constant matrix arithmetic with scalars and matrices, the compound
// additions, the elementwise functions and the largest element: every form
// against its formula on a matrix with row and column origins other than 1
// and on a ragged one, the empty cases, and every failure's text and status.
#include <fvar.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "constant_vector_values.hpp"
#include "fatal_expect.hpp"

namespace {

// Rows -1..0, columns 3..5, all positive so log and sqrt apply.
dmatrix offset_matrix() { return matrix_at(-1, 3, {{0.25, 1.5, 4.0}, {2.0, 0.75, 9.0}}); }

// Rows 2..4 with columns 0..2, 1..2 and 2..2, holding 0.5, 1.25, ... 4.25.
dmatrix ragged_matrix() {
  // The bounds vectors are indexed by row number, so they must span 2..4 like the matrix. The
  // lower bound rises with the row while the upper stays at 2, which gives rows of three, two and
  // one elements.
  ivector lower(2, 4), upper(2, 4);
  lower(2) = 0;
  lower(3) = 1;
  lower(4) = 2;
  upper = 2;
  dmatrix m(2, 4, lower, upper);
  // The sequence runs on from one row to the next: row 2 gets 0.5, 1.25, 2, row 3 gets 2.75, 3.5
  // and row 4 gets 4.25. Tests below rely on these exact values.
  m.fill_seqadd(0.5, 0.75);
  return m;
}

// Holds a builder rather than a matrix, so each test gets a fresh one and may change it without
// affecting the others; name only labels failures.
struct Operand {
  const char* name;
  dmatrix (*make)();
};

const Operand operands[] = {{"offset", offset_matrix}, {"ragged", ragged_matrix}};

// result has m's row range, each row has the column range of m's row, and
// element (i, j) is formula(m(i, j), other(i, j)).
void expect_rowwise(const dmatrix& result, const dmatrix& m, const dmatrix& other,
                    const std::function<double(double, double)>& formula) {
  // The ranges are asserted, not just expected: a mismatch returns from this function before an
  // element outside result is read. The return ends only this call, so the caller's loop goes on
  // to its next case.
  ASSERT_EQ(result.rowmin(), m.rowmin());
  ASSERT_EQ(result.rowmax(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    ASSERT_EQ(result(i).indexmin(), m(i).indexmin()) << "row " << i;
    ASSERT_EQ(result(i).indexmax(), m(i).indexmax()) << "row " << i;
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) {
      // The comparison allows four units in the last place, so a result may round slightly
      // differently from the formula.
      EXPECT_DOUBLE_EQ(result(i, j), formula(m(i, j), other(i, j))) << "at (" << i << ", " << j << ")";
    }
  }
}

// Passes m as the second matrix too, merely to satisfy the element lookup; the wrapper drops that
// value. Capturing formula by reference is enough, since the wrapper is not used after this call
// returns.
void expect_rowwise(const dmatrix& result, const dmatrix& m, const std::function<double(double)>& formula) {
  expect_rowwise(result, m, m, [&formula](double a, double) { return formula(a); });
}

struct UnaryCase {
  const char* name;
  std::function<dmatrix(const dmatrix&)> op;
  std::function<double(double)> formula;
};

// The list is built on the first call and returned by reference, so the tests that loop over it
// share one copy.
const std::vector<UnaryCase>& unary_cases() {
  // log, sqrt and the power 1.5 need elements that are not negative, and log needs them above 0;
  // the smallest elements of the two operand matrices are 0.25 and 0.5. A new operand with a
  // negative element would give NaN, which EXPECT_DOUBLE_EQ never accepts, even against NaN.
  static const std::vector<UnaryCase> cases = {
      {"M * d", [](const dmatrix& m) { return m * 2.5; }, [](double a) { return a * 2.5; }},
      {"d * M", [](const dmatrix& m) { return 2.0 * m; }, [](double a) { return 2.0 * a; }},
      {"M + d", [](const dmatrix& m) { return m + 0.5; }, [](double a) { return a + 0.5; }},
      {"d + M", [](const dmatrix& m) { return -3.0 + m; }, [](double a) { return -3.0 + a; }},
      {"M - d", [](const dmatrix& m) { return m - 0.5; }, [](double a) { return a - 0.5; }},
      {"d - M", [](const dmatrix& m) { return 1.0 - m; }, [](double a) { return 1.0 - a; }},
      {"-M", [](const dmatrix& m) { return -m; }, [](double a) { return -a; }},
      {"exp", [](const dmatrix& m) { return exp(m); }, [](double a) { return std::exp(a); }},
      {"log", [](const dmatrix& m) { return log(m); }, [](double a) { return std::log(a); }},
      {"sin", [](const dmatrix& m) { return sin(m); }, [](double a) { return std::sin(a); }},
      {"cos", [](const dmatrix& m) { return cos(m); }, [](double a) { return std::cos(a); }},
      {"tan", [](const dmatrix& m) { return tan(m); }, [](double a) { return std::tan(a); }},
      {"sqrt", [](const dmatrix& m) { return sqrt(m); }, [](double a) { return std::sqrt(a); }},
      {"sqr", [](const dmatrix& m) { return sqr(m); }, [](double a) { return std::sqrt(a); }},
      {"cube", [](const dmatrix& m) { return cube(m); }, [](double a) { return a * a * a; }},
      {"pow int", [](const dmatrix& m) { return pow(m, 3); }, [](double a) { return std::pow(a, 3.0); }},
      {"pow double", [](const dmatrix& m) { return pow(m, 1.5); }, [](double a) { return std::pow(a, 1.5); }},
  };
  return cases;
}

// Both functions take the left operand first; the order matters for the difference and the
// quotient.
struct BinaryCase {
  const char* name;
  std::function<dmatrix(const dmatrix&, const dmatrix&)> op;
  std::function<double(double, double)> formula;
};

const std::vector<BinaryCase>& binary_cases() {
  static const std::vector<BinaryCase> cases = {
      {"x + m", [](const dmatrix& x, const dmatrix& m) { return x + m; },
       [](double a, double b) { return a + b; }},
      {"x - m", [](const dmatrix& x, const dmatrix& m) { return x - m; },
       [](double a, double b) { return a - b; }},
      {"elem_prod", [](const dmatrix& x, const dmatrix& m) { return elem_prod(x, m); },
       [](double a, double b) { return a * b; }},
      {"elem_div", [](const dmatrix& x, const dmatrix& m) { return elem_div(x, m); },
       [](double a, double b) { return a / b; }},
  };
  return cases;
}

// The same shape as m with element (i, j) = 1.125 + 0.5 (i - j), never 0.
dmatrix partner_of(const dmatrix& m) {
  dmatrix n;
  n.allocate(m);
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    // i - j is whole, so each element is 1.125 plus a multiple of 0.5 and cannot reach 0, which
    // keeps elem_div finite. For example, (2, 0) gives 1.125 + 1 = 2.125 and (-1, 3) gives 1.125 -
    // 2 = -0.875.
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) n(i, j) = 1.125 + 0.5 * (i - j);
  }
  return n;
}

}  // namespace

TEST(DmatrixArithmetic, ScalarOperationsAndFunctionsFollowTheirFormulasRowByRow) {
  for (const Operand& operand : operands) {
    const dmatrix m = operand.make();
    for (const UnaryCase& c : unary_cases()) {
      // The checks in expect_rowwise report only indices, so the trace is what tells which
      // operation and which matrix failed.
      SCOPED_TRACE(std::string(c.name) + " of the " + operand.name + " matrix");
      expect_rowwise(c.op(m), m, c.formula);
    }
  }
}

TEST(DmatrixArithmetic, TwoMatrixOperationsCombineMatchingElements) {
  for (const Operand& operand : operands) {
    const dmatrix x = operand.make();
    const dmatrix m = partner_of(x);
    for (const BinaryCase& c : binary_cases()) {
      SCOPED_TRACE(std::string(c.name) + " of the " + operand.name + " matrix");
      expect_rowwise(c.op(x, m), x, m, c.formula);
    }
  }
}

TEST(DmatrixArithmetic, ResultsHoldTheirOwnValuesNotTheOperands) {
  dmatrix m = ragged_matrix();
  const dmatrix doubled = m * 2.0;
  const dmatrix added = m + m;
  const dmatrix root = sqrt(m);
  // Overwrites the operand after the results are made: a result sharing its storage would now read
  // 0 instead of 2 * 0.5 = 1, 4.25 + 4.25 = 8.5 and the root of 3.5.
  m = 0.0;
  EXPECT_EQ(doubled(2, 0), 1.0);
  EXPECT_EQ(added(4, 2), 8.5);
  EXPECT_EQ(root(3, 2), std::sqrt(3.5));
}

TEST(DmatrixArithmetic, UnallocatedOperandsGiveUnallocatedResults) {
  const dmatrix empty;
  for (const UnaryCase& c : unary_cases()) {
    SCOPED_TRACE(c.name);
    const dmatrix result = c.op(empty);
    // An unallocated matrix has no shape and reports the empty row range 1..0, so loops over its
    // rows run zero times.
    EXPECT_EQ(result.get_shape(), nullptr);
    EXPECT_EQ(result.rowmin(), 1);
    EXPECT_EQ(result.rowmax(), 0);
  }
  for (const BinaryCase& c : binary_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.op(empty, empty).get_shape(), nullptr);
  }
  dmatrix target;
  // With both sides unallocated the compound forms do nothing but return the left matrix; an
  // allocated left side with an unallocated right one is refused, as a later test shows.
  EXPECT_EQ(&(target += empty), &target);
  EXPECT_EQ(&(target -= empty), &target);
  EXPECT_EQ(target.get_shape(), nullptr);
}

TEST(DmatrixArithmetic, CompoundAdditionsChangeTheLeftMatrixInPlace) {
  dmatrix x = ragged_matrix();  // (0.5, 1.25, 2), (2.75, 3.5), (4.25)
  const dmatrix m = partner_of(x);
  EXPECT_EQ(&(x += m), &x);
  // x has changed in place, so the expected values start from a newly built ragged matrix.
  expect_rowwise(x, ragged_matrix(), m, [](double a, double b) { return a + b; });
  // The first subtraction undoes the addition and the second leaves x - m. Element (2, 0) goes
  // 0.5, 2.625, 0.5, -1.625; all these values are multiples of 1/8, so no rounding creeps in.
  x -= m;
  x -= m;
  expect_rowwise(x, ragged_matrix(), m, [](double a, double b) { return a - b; });
}

TEST(DmatrixArithmetic, MaxIsTheLargestRowMaximumAndKeepsTheFirstOfEqualOnes) {
  // The row maxima are 3, 7 and 7, so the largest value occurs in two rows and in different
  // columns.
  EXPECT_EQ(max(matrix_at(0, 4, {{3, 1}, {7, 2}, {-1, 7}})), 7.0);
  EXPECT_EQ(max(ragged_matrix()), 4.25);
  EXPECT_EQ(max(offset_matrix()), 9.0);
  // A later row replaces the running value only when strictly larger, so the
  // first row's -0 stands against the second row's +0.
  EXPECT_TRUE(std::signbit(max(matrix_at(1, 1, {{-0.0}, {0.0}}))));
}

TEST(DmatrixArithmetic, MatrixSumsRefuseOperandsOfOtherShapesWithStatus21) {
  const char* plus = " Incompatible array bounds in dmatrix  operator + (_CONST dmatrix& x,_CONST dmatrix& m)\n";
  const char* minus = " Incompatible array bounds in dmatrix  operator - (_CONST dmatrix& x,_CONST dmatrix& m)\n";
  const dmatrix x = offset_matrix();                               // rows -1..0, columns 3..5
  // Has the same rows and as many columns as x, but they start at 2 instead of 3: equal sizes are
  // not enough, the index ranges must agree.
  const dmatrix other_columns = matrix_at(-1, 2, {{1, 2, 3}, {4, 5, 6}});
  const dmatrix fewer_rows = matrix_at(-1, 3, {{1, 2, 3}});         // rows -1..-1
  const dmatrix shifted_rows = matrix_at(0, 3, {{1, 2, 3}, {4, 5, 6}});
  const dmatrix more_rows = matrix_at(-1, 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  EXPECT_FATAL(x + other_columns, 21, plus);
  EXPECT_FATAL(x - other_columns, 21, minus);
  // Equal first rows but other row ranges: the rows of the right operand
  // outside its range are never read.
  EXPECT_FATAL(x + fewer_rows, 21, plus);
  EXPECT_FATAL(x + shifted_rows, 21, plus);
  EXPECT_FATAL(x + more_rows, 21, plus);
  EXPECT_FATAL(x - fewer_rows, 21, minus);
  EXPECT_FATAL(x - more_rows, 21, minus);
  // One unallocated operand counts as a shape mismatch, on either side; only two unallocated ones
  // combine into an unallocated result.
  EXPECT_FATAL(x + dmatrix(), 21, plus);
  EXPECT_FATAL(dmatrix() - x, 21, minus);
}

TEST(DmatrixArithmetic, RowsOfOtherBoundsEndTheRunThroughTheVectorOperation) {
  const dmatrix x = ragged_matrix();  // columns 0..2, 1..2, 2..2
  // Row 2 spans columns 0..2 in both matrices, and the first difference comes in row 3, 1..2
  // against 0..2. The failure therefore carries the vector operation's text and status 1, not the
  // matrix sum's text and status 21.
  dmatrix m = matrix_at(2, 0, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  EXPECT_FATAL(x + m, 1, "Index bounds do not match in dvector operator + (_CONST dvector&,_CONST dvector&)\n");
  EXPECT_FATAL(x - m, 1, "Index bounds do not match in dvector operator - (_CONST dvector&,_CONST dvector&)\n");
  EXPECT_FATAL(elem_prod(x, m), 1,
               "Index bounds do not match in dvector elem_prod(_CONST dvector&,_CONST dvector&)\n");
  EXPECT_FATAL(elem_div(x, m), 1,
               "Index bounds do not match in dvector elem_div(_CONST dvector&,_CONST dvector&)\n");
  dmatrix y = ragged_matrix();
  // The compound vector operations end with status 21, unlike the status 1 of the vector sums
  // above.
  EXPECT_FATAL(y += m, 21, " Incompatible array bounds in dvector& operator += (_CONST dvector&)\n");
  EXPECT_FATAL(y -= m, 21, " Incompatible array bounds in dvector& operator -= (_CONST dvector&)\n");
}

TEST(DmatrixArithmetic, CompoundAdditionsRefuseOtherRowRangesWithStatus21) {
  dmatrix x = offset_matrix();  // rows -1..0
  // The columns match x's 3..5, so only the row range, 0..1 against -1..0, can cause the refusal.
  const dmatrix same_columns_other_rows = matrix_at(0, 3, {{1, 2, 3}, {4, 5, 6}});
  EXPECT_FATAL(x += same_columns_other_rows, 21,
               " Incompatible array bounds in dmatrix& operator += (_CONST dmatrix&)\n");
  EXPECT_FATAL(x -= same_columns_other_rows, 21,
               " Incompatible array bounds in dmatrix& operator -= (_CONST dmatrix&)\n");
  EXPECT_FATAL(x += dmatrix(), 21, " Incompatible array bounds in dmatrix& operator += (_CONST dmatrix&)\n");
}

TEST(DmatrixArithmetic, MaxOfAMatrixWithoutElementsEndsTheRunWithStatus1) {
  EXPECT_FATAL(max(dmatrix()), 1, "Error -- matrix has no rows in max(_CONST dmatrix&)\n");
  // Rows 1..2 left unallocated: the first row has no elements.
  EXPECT_FATAL(max(dmatrix(1, 2)), 1, "Error -- vector has no elements in max(_CONST dvector&)\n");
}

#ifdef MORVIL_SAFE_BUILD
TEST(DmatrixArithmetic, ElementwiseProductsReadTheSecondOperandThroughTheRowAccessor) {
  const dmatrix x = offset_matrix();  // rows -1..0
  const dmatrix short_rows = matrix_at(-1, 3, {{1, 2, 3}});
  const dmatrix late_rows = matrix_at(0, 3, {{1, 2, 3}, {4, 5, 6}});
  // Row -1 exists in both operands, so the product gets as far as row 0 before the accessor
  // refuses it. The index follows the text without a space, hence "was0".
  EXPECT_FATAL(elem_prod(x, short_rows), 22,
               "matrix bound exceeded -- row index too high in dmatrix::operator()value was0");
  // Here the second operand starts at row 0, so the very first row, -1, is already too low; this
  // direction has status 21 where too high has 22.
  EXPECT_FATAL(elem_div(x, late_rows), 21,
               "matrix bound exceeded -- row index too low in dmatrix::operator()value was-1");
}
#endif
