// Arithmetic of the integer containers: ivector operations with ints and
// vectors at several origins, powers, wrapping sums, compound additions and
// reductions; imatrix products, transposes, sums, columns and fills; lmatrix
// sums and columns; and every bound report with its text and status.
#include <fvar.hpp>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "fatal_expect.hpp"
#include "integer_values.hpp"

namespace {

// An exit hook that does not end the process.
void returning_hook(int) {}

// One row of the operator table. Every f takes both vectors so that all forms share one signature,
// and a form that needs a single vector leaves the other parameter unnamed.
struct VectorCase {
  const char* name;
  std::function<ivector(const ivector&, const ivector&)> f;
  std::vector<int> expected;
};

// Rows of m, each from its own lower index.
std::vector<std::vector<int>> rows_of(const imatrix& m) {
  // Only the values survive here: the indexes restart at 0, so a caller that cares about the
  // origin has to check rowmin and colmin separately.
  std::vector<std::vector<int>> out;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) out.push_back(values_of(m(i)));
  return out;
}

// A 3 by 2 long matrix over rows -1..1 and columns 4..5 with values too large
// for an int.
lmatrix large_lmatrix() {
  // The counter runs row by row, so element (i, j) is 3000000000 + 2 * (i + 1) + (j - 4); m(0, 5),
  // for example, is 3000000003.
  lmatrix m(-1, 1, 4, 5);
  long value = 3000000000L;
  for (int i = -1; i <= 1; ++i)
    for (int j = 4; j <= 5; ++j) m(i, j) = value++;
  return m;
}

}  // namespace

TEST(IntegerVectorArithmetic, OperatorsKeepTheFirstOperandsRange) {
  // a over -1..1, b over -1..2: the two-vector forms read b over a's range.
  const ivector a = ints_at(-1, {4, -2, 7});
  // The extra element 100 at index 2 lies outside a's range and must leave no trace: a + b is {4 +
  // 1, -2 + 5, 7 - 3} = {5, 3, 4}.
  const ivector b = ints_at(-1, {1, 5, -3, 100});
  // The last row cuts y to -1..1 because the exponent vector alone sets the result's range there.
  // Its -3 gives 2 ^ -3 = 0.125, which truncates to 0.
  const VectorCase cases[] = {
      {"k + v", [](const ivector& x, const ivector&) { return 3 + x; }, {7, 1, 10}},
      {"v + k", [](const ivector& x, const ivector&) { return x + 3; }, {7, 1, 10}},
      {"k - v", [](const ivector& x, const ivector&) { return 3 - x; }, {-1, 5, -4}},
      {"v - k", [](const ivector& x, const ivector&) { return x - 3; }, {1, -5, 4}},
      {"a + b", [](const ivector& x, const ivector& y) { return x + y; }, {5, 3, 4}},
      {"a - b", [](const ivector& x, const ivector& y) { return x - y; }, {3, -7, 10}},
      {"v ^ 2", [](const ivector& x, const ivector&) { return pow(x, 2); }, {16, 4, 49}},
      {"2 ^ v", [](const ivector&, const ivector& y) { return pow(2, y(-1, 1)); }, {2, 32, 0}},
  };
  for (const VectorCase& c : cases) {
    const ivector result = c.f(a, b);
    EXPECT_EQ(result.indexmin(), -1) << c.name;
    EXPECT_EQ(values_of(result), c.expected) << c.name;
  }
  // The operators must build new vectors and leave their operand unchanged.
  EXPECT_EQ(values_of(a), (std::vector<int>{4, -2, 7}));
}

TEST(IntegerVectorArithmetic, PowersTruncateTowardZero) {
  // The powers are 0.5 and 0.333..., and both drop to 0.
  EXPECT_EQ(values_of(pow(ints_at(1, {2, 3}), -1)), (std::vector<int>{0, 0}));
  EXPECT_EQ(values_of(pow(ints_at(0, {-2}), 3)), (std::vector<int>{-8}));
  // Here -2 ^ -1 is -0.5, which becomes 0; rounding down would give -1.
  EXPECT_EQ(values_of(pow(-2, ints_at(0, {-1, 3}))), (std::vector<int>{0, -8}));
  EXPECT_EQ(truncate_to_int(2.9999999), 2);
  EXPECT_EQ(truncate_to_int(-2.9999999), -2);
  // Values no int holds take the target's conversion result.
  EXPECT_EQ(truncate_to_int(1e10), INT_MIN);
  EXPECT_EQ(truncate_to_int(std::nan("")), INT_MIN);
  // 0 ^ -1 is infinite, so this goes through the same out-of-range conversion as 1e10 above.
  EXPECT_EQ(values_of(pow(ints_at(1, {0}), -1)), (std::vector<int>{INT_MIN}));
}

TEST(IntegerVectorArithmetic, SumsWrapAsMachineIntegers) {
  EXPECT_EQ(values_of(ints_at(1, {INT_MAX}) + 1), (std::vector<int>{INT_MIN}));
  EXPECT_EQ(values_of(INT_MIN - ints_at(1, {1})), (std::vector<int>{INT_MAX}));
  // The running total passes the top by two: INT_MAX + 1 is INT_MIN, and one more gives INT_MIN +
  // 1.
  EXPECT_EQ(sum(ints_at(1, {INT_MAX, 2})), INT_MIN + 1);
}

TEST(IntegerVectorArithmetic, CompoundAdditionsChangeTheVectorInPlace) {
  ivector v = ints_at(2, {1, 2, 3, 4});
  // The comparison also performs the addition, so the values below depend on this line. Equal
  // addresses show that the operator returns its own left operand.
  EXPECT_EQ(&(v += 10), &v);
  EXPECT_EQ(values_of(v), (std::vector<int>{11, 12, 13, 14}));
  v += ints_at(2, {1, -1, 1, -1});
  EXPECT_EQ(values_of(v), (std::vector<int>{12, 11, 14, 13}));
  // Through a view the parent changes.
  v(3, 4) += 100;
  // The two views overlap at index 3, which takes both additions: 11 + 100 + 5 = 116. Index 5 is
  // in neither view and stays 13.
  v(2, 3) += ints_at(2, {5, 5});
  EXPECT_EQ(values_of(v), (std::vector<int>{17, 116, 114, 13}));
}

TEST(IntegerVectorArithmetic, ReductionsOfVectors) {
  // The maximum occurs twice, and the origin is negative.
  const ivector v = ints_at(-3, {4, 9, 9, 1});
  EXPECT_EQ(sum(v), 23);
  EXPECT_EQ(max(v), 9);
  EXPECT_EQ(Max(v), 9);
  EXPECT_EQ(min(v), 1);
  // A lone negative element shows that the maximum does not start from zero.
  EXPECT_EQ(max(ints_at(0, {-5})), -5);
  EXPECT_EQ(sum(ivector()), 0);

  lvector lv(0, 2);
  // The first element and the total both exceed a 32-bit int, so the sum has to be accumulated as
  // long.
  lv(0) = 3000000000L;
  lv(1) = 2000000000L;
  lv(2) = -1;
  EXPECT_EQ(sum(lv), 4999999999L);
  EXPECT_EQ(sum(lvector()), 0L);
  // An upper bound one below the lower one makes an empty range, which sums to 0 like a default
  // vector.
  EXPECT_EQ(sum(lvector(5, 4)), 0L);
}

TEST(IntegerMatrixArithmetic, FillSeqaddContinuesFromRowToRow) {
  // Row 1 covers columns 1..3 and row 2 covers 4..5, so the sequence 1, 3, 5 carries on with 7 in
  // a row of another length and origin.
  imatrix m(1, 2, ints_at(1, {1, 4}), ints_at(1, {3, 5}));
  m.fill_seqadd(1, 2);
  EXPECT_EQ(rows_of(m), (std::vector<std::vector<int>>{{1, 3, 5}, {7, 9}}));

  // An unallocated row is skipped without taking a term of the sequence.
  imatrix gaps(0, 2);
  // Row 1 is left unallocated on purpose. Rows 0 and 2 take 10, 9 and then 8, 7, 6; had row 1 used
  // up a term, row 2 would start at 7.
  gaps(0).allocate(-1, 0);
  gaps(2).allocate(5, 7);
  gaps.fill_seqadd(10, -1);
  EXPECT_EQ(values_of(gaps(0)), (std::vector<int>{10, 9}));
  EXPECT_FALSE(gaps(1).allocated());
  EXPECT_EQ(values_of(gaps(2)), (std::vector<int>{8, 7, 6}));

  // Zeroing must also get past the unallocated row.
  gaps.initialize();
  EXPECT_EQ(values_of(gaps(0)), (std::vector<int>{0, 0}));
  EXPECT_EQ(values_of(gaps(2)), (std::vector<int>{0, 0, 0}));
}

TEST(IntegerMatrixArithmetic, ProductTransposeAndDiagonal) {
  // x: rows 0..1, columns 1..3; m: rows 1..3, columns 2..3.
  const imatrix x = imatrix_at(0, 1, {{1, 2, 3}, {-1, 0, 4}});
  const imatrix m = imatrix_at(1, 2, {{1, 0}, {2, 1}, {-3, 5}});
  // The product takes its rows from x and its columns from m, while x's columns must match m's
  // rows, 1..3. Element (0, 2) is 1 * 1 + 2 * 2 + 3 * -3 = -4.
  const imatrix p = x * m;
  EXPECT_EQ(p.rowmin(), 0);
  EXPECT_EQ(p.colmin(), 2);
  EXPECT_EQ(rows_of(p), (std::vector<std::vector<int>>{{-4, 17}, {-13, 20}}));

  // Transposing swaps the index ranges along with the values: rows become 1..3 and columns 0..1.
  const imatrix t = trans(x);
  EXPECT_EQ(t.rowmin(), 1);
  EXPECT_EQ(t.colmin(), 0);
  EXPECT_EQ(rows_of(t), (std::vector<std::vector<int>>{{1, -1}, {2, 0}, {3, 4}}));

  const imatrix square = imatrix_at(2, 2, {{1, 2}, {3, 4}});
  const ivector d = diagonal(square);
  EXPECT_EQ(d.indexmin(), 2);
  EXPECT_EQ(values_of(d), (std::vector<int>{1, 4}));
}

TEST(IntegerMatrixArithmetic, SumsMaximaAndColumns) {
  // Rows are -1..0 and columns 3..5. Column sums are indexed by column and row sums by row, which
  // is why the two results start at 3 and -1.
  const imatrix m = imatrix_at(-1, 3, {{1, 8, 3}, {4, -5, 9}});
  const ivector cols = colsum(m);
  EXPECT_EQ(cols.indexmin(), 3);
  EXPECT_EQ(values_of(cols), (std::vector<int>{5, 3, 12}));
  const ivector rows = rowsum(m);
  EXPECT_EQ(rows.indexmin(), -1);
  EXPECT_EQ(values_of(rows), (std::vector<int>{12, 8}));
  EXPECT_EQ(sum(m), 20);
  EXPECT_EQ(max(m), 9);
  EXPECT_EQ(colsum(m, 4), 3);
  const ivector c = column(m, 5);
  EXPECT_EQ(c.indexmin(), -1);
  EXPECT_EQ(values_of(c), (std::vector<int>{3, 9}));
  EXPECT_EQ(sum(imatrix()), 0);
}

TEST(IntegerMatrixArithmetic, LongMatrixSumsAndColumns) {
  const lmatrix m = large_lmatrix();
  // The six offsets from 3000000000 are 0 to 5 and add up to 15; column 5 holds the odd ones, 1, 3
  // and 5.
  EXPECT_EQ(sum(m), 6 * 3000000000L + 15);
  EXPECT_EQ(colsum(m, 5), 3 * 3000000000L + 1 + 3 + 5);
  const lvector c = column(m, 4);
  EXPECT_EQ(c.indexmin(), -1);
  EXPECT_EQ(values_of(c), (std::vector<long>{3000000000L, 3000000002L, 3000000004L}));
  EXPECT_EQ(sum(lmatrix()), 0L);
}

TEST(IntegerArithmeticDeathTest, CompoundAdditionOfAnotherRangeExitsDirectly) {
  // The process ends without the exit hook: in the child, a hook that
  // returns changes nothing.
  ivector v = ints_at(1, {1, 2, 3});
  // The hook is assigned inside the statement, so it changes only in the child process. The right
  // side has the same length but covers 0..2 instead of 1..3, so equal size alone is not enough.
  EXPECT_EXIT((ad_exit = returning_hook, v += ints_at(0, {1, 2, 3})), ::testing::ExitedWithCode(1),
              ::testing::HasSubstr(" Incompatible array sizes in ivector::operator +=\n"));
  // This time the lower bounds agree and only the upper ones differ.
  EXPECT_EXIT((ad_exit = returning_hook, v += ints_at(1, {1, 2})), ::testing::ExitedWithCode(1),
              ::testing::HasSubstr(" Incompatible array sizes in ivector::operator +=\n"));
}

TEST(IntegerArithmeticDeathTest, MatrixBoundReports) {
  const imatrix x = imatrix_at(1, 1, {{1, 2}, {3, 4}});
  const imatrix three_rows = imatrix_at(1, 1, {{1}, {2}, {3}});
  // Columns 1..2 of x do not match rows 1..3 of the right operand.
  EXPECT_FATAL(x * three_rows, 21,
               " Incompatible array bounds in imatrix  operator * (_CONST imatrix& x,_CONST imatrix& m)\n");
  // Column 3 is just above the range 1..2, and column 0 in the next check is just below it.
  EXPECT_FATAL(colsum(x, 3), 1, "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n");
  EXPECT_FATAL(column(x, 0), 1, "Row out of bounds in function column(_CONST imatrix& m,int col)\n");
  const lmatrix l = large_lmatrix();
  // The lmatrix forms report the same text as the imatrix ones, so the expected strings name
  // imatrix here too.
  EXPECT_FATAL(colsum(l, 6), 1, "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n");
  EXPECT_FATAL(column(l, 3), 1, "Row out of bounds in function column(_CONST imatrix& m,int col)\n");
}

TEST(IntegerArithmeticDeathTest, ColumnRangeIsTheFirstRowsEvenWhenALaterRowIsLonger) {
  // Row 1 covers columns 1..2 and row 2 covers 1..5, so column 4 exists only in row 2 and is still
  // refused.
  const imatrix ragged(1, 2, ints_at(1, {1, 1}), ints_at(1, {2, 5}));
  EXPECT_FATAL(column(ragged, 4), 1, "Row out of bounds in function column(_CONST imatrix& m,int col)\n");
  EXPECT_FATAL(colsum(ragged, 4), 1, "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n");
}

TEST(IntegerArithmeticDeathTest, DiagonalOfANonSquareMatrixExitsDirectly) {
  const imatrix wide = imatrix_at(1, 1, {{1, 2, 3}, {4, 5, 6}});
  // This matrix is 2 by 2, but its rows are 1..2 and its columns 2..3: diagonal needs equal index
  // ranges, not just equal counts.
  const imatrix shifted = imatrix_at(1, 2, {{1, 2}, {3, 4}});
  EXPECT_EXIT((ad_exit = returning_hook, diagonal(wide)), ::testing::ExitedWithCode(21),
              ::testing::HasSubstr("Error matrix not square in function diagonal\n"));
  EXPECT_EXIT((ad_exit = returning_hook, diagonal(shifted)), ::testing::ExitedWithCode(21),
              ::testing::HasSubstr("Error matrix not square in function diagonal\n"));
}

#ifdef MORVIL_SAFE_BUILD
TEST(IntegerArithmeticDeathTest, SecondOperandIsReadThroughItsCheckedAccessor) {
  // The loop follows the first operand's range 1..3, so the second vector is asked for index 3
  // when its last is 2. The report comes from that element access, not from a comparison of sizes.
  EXPECT_FATAL(ints_at(1, {1, 2, 3}) + ints_at(1, {1, 2}), 1,
               "array bound exceeded -- index too high in ivector::operator()index value 3 max value 2");
}
#endif
