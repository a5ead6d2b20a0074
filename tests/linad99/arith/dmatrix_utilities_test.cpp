// Constant matrices with vectors and scalars: the three products and the
// outer product, the row-by-row functions, the reductions, the extraction of
// rows, columns and diagonals, the transpose, VEC, MAT and the identity, at
// index origins other than 1 and on ragged and empty matrices, with every
// failure's text and status.
#include <fvar.hpp>

#include <cmath>

#include "constant_vector_values.hpp"
#include "fatal_expect.hpp"

namespace {

// Rows 0..1, columns 3..5.
dmatrix two_by_three() { return matrix_at(0, 3, {{1, 2, 3}, {4, 5, -6}}); }

// Rows 2..4 with columns 1..3, 1..2 and 1..1.
dmatrix ragged() {
  // lower and upper are indexed by row number, so entry i holds the first or last column of row i.
  // Rows 2, 3 and 4 get 3, 2 and 1 cells, six in total.
  ivector lower(2, 4), upper(2, 4);
  lower = 1;
  upper(2) = 3;
  upper(3) = 2;
  upper(4) = 1;
  dmatrix m(2, 4, lower, upper);
  // The count carries on from one row to the next instead of restarting, which gives (1, 2, 3),
  // (4, 5), (6). The sums and VEC results below depend on these values.
  m.fill_seqadd(1.0, 1.0);
  return m;
}

}  // namespace

TEST(DmatrixProducts, VectorTimesMatrixSumsDownEachColumn) {
  const dmatrix m = two_by_three();
  // The vector's range 0..1 must equal the matrix's rows. The result takes its range from the
  // columns, so it starts at 3 and holds -2, -1 and 12.
  const dvector x = vector_at(0, {2.0, -1.0});
  expect_vector(x * m, 3, {2 * 1 - 4, 2 * 2 - 5, 2 * 3 + 6});
}

TEST(DmatrixProducts, MatrixTimesVectorSumsAlongEachRow) {
  const dmatrix m = two_by_three();
  // Here the vector must run over the columns 3..5, and the result is indexed by the rows from 0:
  // 1 + 1 + 6 = 8 and 4 + 2.5 - 12 = -5.5.
  const dvector x = vector_at(3, {1.0, 0.5, 2.0});
  expect_vector(m * x, 0, {1 + 1 + 6, 4 + 2.5 - 12});
}

TEST(DmatrixProducts, MatrixProductTakesRowsOfTheLeftAndColumnsOfTheRight) {
  const dmatrix x = two_by_three();
  // Rows 3..5 match the left matrix's columns 3..5, as the product requires. The product keeps the
  // outer ranges, rows 0..1 and columns -1..0; its first cell is 1*1 + 2*0 + 3*1 = 4.
  const dmatrix m = matrix_at(3, -1, {{1, 0}, {0, 2}, {1, -1}});
  const dmatrix p = x * m;
  expect_matrix(p, 0, -1, {{1 + 3, 4 - 3}, {4 - 6, 10 + 6}});
  EXPECT_EQ(p.rowmin(), 0);
  EXPECT_EQ(p.colmin(), -1);
  // Against the identity on either side the product is the matrix itself.
  expect_matrix(identity_matrix(0, 1) * x, 0, 3, {{1, 2, 3}, {4, 5, -6}});
  // The identity has to carry the range it meets: rows 0..1 when it stands on the left, columns
  // 3..5 on the right.
  expect_matrix(x * identity_matrix(3, 5), 0, 3, {{1, 2, 3}, {4, 5, -6}});
}

TEST(DmatrixProducts, BoundMismatchesEndTheRunWithStatus21) {
  // Rows 0..2 and columns 1..3 have the same length but different origins. The two vector cases
  // below therefore have three elements each and fail on the index range alone, not on size.
  const dmatrix m = matrix_at(0, 1, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  EXPECT_FATAL(vector_at(1, {1, 2, 3}) * m, 21,
               " Incompatible array bounds in dvector  operator * (_CONST dvector& x,_CONST dmatrix& m)\n");
  EXPECT_FATAL(m * vector_at(0, {1, 2, 3}), 21,
               " Incompatible array bounds in dvector  operator * (_CONST dmatrix& m,_CONST dvector& x)\n");
  EXPECT_FATAL(m * two_by_three(), 21,
               " Incompatible array bounds in dmatrix  operator * (_CONST dmatrix& x,_CONST dmatrix& m)\n");
}

TEST(DmatrixProducts, OuterProductSpansBothRanges) {
  // The first vector's range becomes the rows -1..0 and the second's the columns 3..5. Cell (0, 5)
  // is 2 * -1 = -2.
  const dmatrix p = outer_prod(vector_at(-1, {1.0, 2.0}), vector_at(3, {3.0, 0.5, -1.0}));
  expect_matrix(p, -1, 3, {{3.0, 0.5, -1.0}, {6.0, 1.0, -2.0}});
}

TEST(DmatrixProducts, DotSumsTheElementwiseProducts) {
  // The result, 2.5, and each term are exact in binary, so plain equality is enough.
  EXPECT_EQ(dot(two_by_three(), matrix_at(0, 3, {{1, 0, -1}, {2, 0.5, 1}})), 1 - 3 + 8 + 2.5 - 6);
  EXPECT_EQ(dot(ragged(), ragged()), 1 + 4 + 9 + 16 + 25 + 36);
}

TEST(DmatrixProducts, DotOfUnequalShapesEndsTheRun) {
  const char* text = "matrix shapes unequal in double dot(const dmatrix& M,const dmatrix& N)\n";
  // Both cases have the right size but a shifted origin, first in the rows and then in the
  // columns. Unlike the products, dot ends with status 1.
  EXPECT_FATAL(dot(two_by_three(), matrix_at(1, 3, {{1, 2, 3}, {4, 5, 6}})), 1, text);
  EXPECT_FATAL(dot(two_by_three(), matrix_at(0, 2, {{1, 2, 3}, {4, 5, 6}})), 1, text);
  // Equal first rows but a shorter later row: the sum would read past its end.
  dmatrix shorter(2, 4, 1, 3);
  // Row 2 spans 1..3 in both matrices, while row 3 stops at column 2 in ragged() and at column 3
  // here. Comparing the first row alone would miss that.
  shorter = 1.0;
  EXPECT_FATAL(dot(ragged(), shorter), 1, text);
}

TEST(DmatrixFunctions, RowByRowFunctionsKeepARaggedShape) {
  const dmatrix m = ragged();  // rows (1, 2, 3), (4, 5), (6)
  // Above its bound mfexp leaves the exponential: with t = x - bound it gives exp(bound) * (1 +
  // 2t) / (1 + t). Both 6 against the bound 5 and 61 against the default 60 have t = 1, hence the
  // factor 3/2.
  const double e60 = std::exp(60.0);
  expect_matrix(square(m), 2, 1, {{1, 4, 9}, {16, 25}, {36}});
  expect_matrix(m / 2.0, 2, 1, {{0.5, 1, 1.5}, {2, 2.5}, {3}});
  expect_matrix(6.0 / m, 2, 1, {{6, 3, 2}, {1.5, 1.2}, {1}});
  expect_matrix(mfexp(m), 2, 1,
                {{std::exp(1.0), std::exp(2.0), std::exp(3.0)}, {std::exp(4.0), std::exp(5.0)}, {std::exp(6.0)}});
  expect_matrix(mfexp(m, 5.0), 2, 1,
                {{std::exp(1.0), std::exp(2.0), std::exp(3.0)}, {std::exp(4.0), std::exp(5.0)},
                 {std::exp(5.0) * 3.0 / 2.0}});
  expect_matrix(mfexp(matrix_at(0, 0, {{61.0}})), 0, 0, {{1.5 * e60}});
}

TEST(DmatrixFunctions, ScalingInPlaceChangesEveryRow) {
  dmatrix m = ragged();
  // Comparing addresses shows that the operator returns the matrix itself and not a copy.
  EXPECT_EQ(&(m *= 2.0), &m);
  expect_matrix(m, 2, 1, {{2, 4, 6}, {8, 10}, {12}});
  // This works on the already doubled values, so the net effect is a halving: 1 becomes 2 and then
  // 0.5.
  m /= 4.0;
  expect_matrix(m, 2, 1, {{0.5, 1, 1.5}, {2, 2.5}, {3}});
}

TEST(DmatrixReductions, SumsNormsTraceAndMeanFollowTheirFormulas) {
  const dmatrix m = two_by_three();  // (1, 2, 3), (4, 5, -6)
  EXPECT_EQ(sum(m), 9.0);
  // colsum is indexed by the column range and so starts at 3, while rowsum is indexed by the rows
  // and starts at 0.
  expect_vector(colsum(m), 3, {5, 7, -3});
  expect_vector(rowsum(m), 0, {6, 3});
  EXPECT_EQ(colsum(m, 4), 7.0);
  EXPECT_EQ(norm2(m), 1 + 4 + 9 + 16 + 25 + 36);
  EXPECT_DOUBLE_EQ(norm(m), std::sqrt(91.0));
  EXPECT_EQ(mean(m), 1.5);
  const dmatrix square = matrix_at(3, 3, {{1, 2}, {3, 4}});
  EXPECT_EQ(trace(square), 5.0);
  // A ragged matrix counts the elements it has.
  EXPECT_EQ(sum(ragged()), 21.0);
  // The mean divides by the six cells present, 21 / 6 = 3.5, and not by the nine of a full 3 by 3
  // rectangle.
  EXPECT_EQ(mean(ragged()), 3.5);
  expect_vector(rowsum(ragged()), 2, {6, 9, 6});
}

TEST(DmatrixReductions, ColumnOutsideTheRangeOrANonSquareTraceEndsTheRun) {
  const dmatrix m = two_by_three();
  // Columns 6 and 2 lie one step outside the range 3..5, so both ends of the check are exercised.
  EXPECT_FATAL(colsum(m, 6), 1, "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n");
  EXPECT_FATAL(colsum(m, 2), 1, "Row out of bounds in function colsum(_CONST imatrix& m,int col)\n");
  EXPECT_FATAL(trace(m), 1, " Matrix not square in trace\n");
  // Same size, other origin: rows 0..1 with columns 1..2 are not square.
  EXPECT_FATAL(trace(matrix_at(0, 1, {{1, 2}, {3, 4}})), 1, " Matrix not square in trace\n");
}

TEST(DmatrixSlices, RowsColumnsAndDiagonalsAreCopiedOut) {
  dmatrix m = two_by_three();
  expect_vector(extract_row(m, 1), 3, {4, 5, -6});
  expect_vector(row(m, 0), 3, {1, 2, 3});
  expect_vector(extract_column(m, 5), 0, {3, -6});
  expect_vector(column(m, 3), 0, {1, 4});
  const dmatrix square = matrix_at(-1, -1, {{1, 2}, {3, 4}});
  expect_vector(extract_diagonal(square), -1, {1, 4});
  expect_vector(diagonal(square), -1, {1, 4});
  // The results are copies: changing one leaves the matrix alone.
  dvector r = row(m, 0);
  // The write goes to r; if r shared storage with row 0, m(0, 3) would read 100 below.
  r(3) = 100.0;
  EXPECT_EQ(m(0, 3), 1.0);
}

TEST(DmatrixSlices, AnIndexOutsideItsRangeEndsTheRunNamingTheRange) {
  const dmatrix m = two_by_three();
  const char* row_text =
      " Invalid matrix row specified in dvector extract_row(_CONST dmatrix& m,int i)\n"
      " value specified was 2 valid range is 0 to 1\n";
  // row and extract_row must fail with the same text, which names extract_row in both cases. The
  // same holds for column and extract_column further down.
  EXPECT_FATAL(extract_row(m, 2), 1, row_text);
  EXPECT_FATAL(row(m, 2), 1, row_text);
  EXPECT_FATAL(extract_row(m, -1), 1,
               " Invalid matrix row specified in dvector extract_row(_CONST dmatrix& m,int i)\n"
               " value specified was -1 valid range is 0 to 1\n");
  const char* column_text =
      " Invalid matrix column specified in dvector extract_column(_CONST dmatrix& m,int j)\n"
      " value specified was 6 valid range is 3 to 5\n";
  EXPECT_FATAL(extract_column(m, 6), 1, column_text);
  EXPECT_FATAL(column(m, 6), 1, column_text);
  EXPECT_FATAL(extract_column(m, 2), 1,
               " Invalid matrix column specified in dvector extract_column(_CONST dmatrix& m,int j)\n"
               " value specified was 2 valid range is 3 to 5\n");
}

TEST(DmatrixSlices, DiagonalsOfNonSquareMatricesEndTheRun) {
  // Two rows and two columns are still not square here, because rows 0..1 and columns 1..2 differ
  // in origin.
  const dmatrix m = matrix_at(0, 1, {{1, 2}, {3, 4}});
  EXPECT_FATAL(extract_diagonal(m), 1, "Error in extract_diagonal function -- input matrix not square\n");
  // diagonal ends the process itself, so a hook that returns cannot carry on.
  EXPECT_EXIT(
      {
        ad_exit = [](int) {};
        diagonal(m);
      },
      testing::ExitedWithCode(21), testing::HasSubstr("Error matrix not square in function diagonal\n"));
}

TEST(DmatrixReshaping, TransposeSwapsTheRanges) {
  const dmatrix t = trans(two_by_three());
  expect_matrix(t, 3, 0, {{1, 4}, {2, 5}, {3, -6}});
}

TEST(DmatrixReshaping, VecLaysTheRowsEndToEndFromOne) {
  // The result starts at index 1 whatever the matrix's origin, and a ragged matrix adds no filler
  // for its short rows.
  expect_vector(VEC(two_by_three()), 1, {1, 2, 3, 4, 5, -6});
  expect_vector(VEC(ragged()), 1, {1, 2, 3, 4, 5, 6});
}

TEST(DmatrixReshaping, MatFoldsAVectorRowByRow) {
  // The vector may start anywhere, here at 0 and below at -3, but the matrix always starts at row
  // 1 and column 1.
  const dmatrix m = MAT(vector_at(0, {1, 2, 3, 4, 5, 6}), 2, 3);
  expect_matrix(m, 1, 1, {{1, 2, 3}, {4, 5, 6}});
  // VEC undoes MAT.
  expect_vector(VEC(MAT(vector_at(-3, {1, 2, 3, 4, 5, 6}), 3, 2)), 1, {1, 2, 3, 4, 5, 6});
}

TEST(DmatrixReshaping, MatOfTheWrongSizeWarnsAndGivesZeros) {
  // Capture has to begin before the call. Five values for six cells print a warning and let the
  // program go on, so the zero matrix can be examined afterwards.
  testing::internal::CaptureStderr();
  const dmatrix m = MAT(vector_at(0, {1, 2, 3, 4, 5}), 2, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Vector and Matrix sizes don't match in function MAT\n");
  expect_matrix(m, 1, 1, {{0, 0, 0}, {0, 0, 0}});
}

TEST(DmatrixReshaping, IdentityHasOnesOnTheDiagonalOnly) {
  expect_matrix(identity_matrix(0, 2), 0, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  expect_matrix(identity_matrix(3, 3), 3, 3, {{1}});
}

TEST(DmatrixUtilities, MatricesWithoutRowsGiveEmptyResultsWithoutAWarning) {
  // Default construction leaves both without any elements. The operations below must accept them
  // instead of reporting a bound mismatch or a non-square matrix.
  const dmatrix empty;
  const dvector none;
  testing::internal::CaptureStderr();
  const dvector vectors[] = {none * empty, empty * none, colsum(empty), rowsum(empty),
                             extract_diagonal(empty), VEC(empty)};
  // identity_matrix(1, 0) reaches the same state through a range whose upper bound lies below its
  // lower one.
  const dmatrix matrices[] = {empty * empty, trans(empty), outer_prod(none, none),
                              identity_matrix(1, 0)};
  const double sums[] = {sum(empty), norm2(empty), norm(empty), trace(empty)};
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (const dvector& v : vectors) EXPECT_FALSE(v.allocated());
  for (const dmatrix& m : matrices) EXPECT_EQ(m.rowsize(), 0);
  for (double s : sums) EXPECT_EQ(s, 0.0);
  // The mean of nothing is NaN, while the other reductions give 0. NaN is unequal even to itself,
  // so isnan is needed here.
  EXPECT_TRUE(std::isnan(mean(empty)));
}
