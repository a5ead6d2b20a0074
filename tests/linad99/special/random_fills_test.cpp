// Random fills of vectors and matrices: element order, the draws they take
// from the generator, the Bernoulli fill's range test, and loose moments.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "fatal_expect.hpp"

namespace {
// A matrix whose every element is -1, so untouched elements show.
void mark(dmatrix& m) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i)
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) m(i, j) = -1.0;
}
}  // namespace

TEST(RandomFills, VectorFillsTakeDrawsInIndexOrder) {
  random_number_generator g(17);
  // The twin has the same seed and is stepped by hand through the draws a fill should take. Both
  // run on through the test, so a fill that took one draw too many or too few would also put the
  // later comparisons out of step.
  random_number_generator twin(17);
  dvector u(-2, 3);
  u.fill_randu(g);
  for (int i = -2; i <= 3; ++i) EXPECT_EQ(u(i), twin.better_rand()) << i;
  dvector z(4, 9);
  z.fill_randn(g);
  // randn uses two uniforms, so this fill of six elements takes twelve draws from g.
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(z(i), randn(twin)) << i;
}

TEST(RandomFills, EmptyObjectsDrawNothing) {
  random_number_generator g(17);
  random_number_generator twin(17);
  dvector empty;
  dmatrix unallocated;
  // Three rows without columns: the fill has rows to visit but no element to write.
  dmatrix rows_only(1, 3);
  empty.fill_randu(g);
  empty.fill_randn(g);
  empty.fill_randbi(0.5, g);
  unallocated.fill_randu(g);
  rows_only.fill_randn(g);
  unallocated.rowfill_randu(1, g);
  unallocated.colfill_randu(1, g);
  // The next uniforms agree only if none of the seven fills moved g.
  EXPECT_EQ(g.better_rand(), twin.better_rand());
}

TEST(RandomFills, SameSeedReproducesAndLaterFillsContinue) {
  random_number_generator g(-300);
  random_number_generator h(-300);
  dvector a(1, 50), b(1, 50), c(1, 50);
  a.fill_randn(g);
  b.fill_randn(h);
  // a took 100 uniforms for its 50 normals, so c starts at the 101st; a fill that restarted the
  // generator would make c a copy of a.
  c.fill_randn(g);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(a(i), b(i));
  int equal = 0;
  for (int i = 1; i <= 50; ++i) equal += a(i) == c(i);
  EXPECT_EQ(equal, 0);
}

TEST(RandomFills, MatrixFillUsesTheVectorFillsDrawsInRowOrder) {
  random_number_generator g(23);
  random_number_generator twin(23);
  dmatrix m(1, 2, 1, 3);
  dvector v(1, 6);
  m.fill_randu(g);
  v.fill_randu(twin);
  // Row i, column j is draw 3(i - 1) + j: m(2, 1) is v(4).
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), v(3 * (i - 1) + j)) << i << "," << j;

  m.fill_randn(g);
  v.fill_randn(twin);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), v(3 * (i - 1) + j)) << i << "," << j;
}

TEST(RandomFills, ThreeDimensionalFillUsesTheVectorFillsDrawsSliceBySlice) {
  random_number_generator g(29);
  random_number_generator twin(29);
  d3_array a(0, 1, 1, 2, 1, 3);
  dvector v(1, 12);
  a.fill_randn(g);
  v.fill_randn(twin);
  for (int k = 0; k <= 1; ++k)
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(a(k, i, j), v(6 * k + 3 * (i - 1) + j));
  a.fill_randu(g);
  v.fill_randu(twin);
  // The last element is enough here: it matches v(12) when the eleven before it have taken one
  // draw each.
  EXPECT_EQ(a(1, 2, 3), v(12));
}

TEST(RandomFills, RaggedMatrixFillCoversEachRowsOwnColumns) {
  // Rows of 2, 5 and 1 elements with different first columns, so the fill must read the bounds
  // from each row; it takes 8 draws in all.
  ivector lo(0, 2), hi(0, 2);
  lo(0) = 1, hi(0) = 2;
  lo(1) = -1, hi(1) = 3;
  lo(2) = 5, hi(2) = 5;
  dmatrix m(0, 2, lo, hi);
  random_number_generator g(8);
  random_number_generator twin(8);
  m.fill_randu(g);
  for (int i = 0; i <= 2; ++i)
    for (int j = lo(i); j <= hi(i); ++j) EXPECT_EQ(m(i, j), twin.better_rand()) << i << "," << j;
}

TEST(RandomFills, ColumnFillWritesElementJOfEveryRowOnly) {
  dmatrix m(2, 4, 0, 3);
  mark(m);
  random_number_generator g(31);
  random_number_generator twin(31);
  m.colfill_randu(1, g);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(m(i, 1), twin.better_rand()) << i;
  m.colfill_randn(3, g);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(m(i, 3), randn(twin)) << i;
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(m(i, 0), -1.0);
    EXPECT_EQ(m(i, 2), -1.0);
  }
}

TEST(RandomFills, RowFillRunsOverTheFirstRowsColumns) {
  // Row 2 is longer than row 1: only the first row's columns 1..2 are filled.
  ivector lo(1, 3), hi(1, 3);
  lo(1) = 1, hi(1) = 2;
  lo(2) = 0, hi(2) = 4;
  lo(3) = 1, hi(3) = 2;
  dmatrix m(1, 3, lo, hi);
  mark(m);
  random_number_generator g(5);
  random_number_generator twin(5);
  // Row 2 has columns 0 to 4, yet takes two draws, for columns 1 and 2.
  m.rowfill_randu(2, g);
  EXPECT_EQ(m(2, 1), twin.better_rand());
  EXPECT_EQ(m(2, 2), twin.better_rand());
  m.rowfill_randn(3, g);
  EXPECT_EQ(m(3, 1), randn(twin));
  EXPECT_EQ(m(3, 2), randn(twin));
  for (int j : {0, 3, 4}) EXPECT_EQ(m(2, j), -1.0) << j;
  EXPECT_EQ(m(1, 1), -1.0);
  EXPECT_EQ(m(1, 2), -1.0);
}

#ifdef MORVIL_SAFE_BUILD
TEST(RandomFillsDeathTest, RowAndColumnFillsOutsideARowAreCaughtNotWrittenPast) {
  // Here the first row is the longest. A row fill of row 2 runs on to column 3, which that row
  // lacks, and a column fill of column 3 meets the same gap in row 2.
  ivector lo(1, 2), hi(1, 2);
  lo(1) = 1, hi(1) = 3;
  lo(2) = 1, hi(2) = 2;
  dmatrix m(1, 2, lo, hi);
  random_number_generator g(5);
  const char* text = "matrix bound exceeded -- column index too high in dmatrix::operator()";
  EXPECT_FATAL(m.rowfill_randu(2, g), 22, text);
  EXPECT_FATAL(m.colfill_randn(3, g), 22, text);
}
#endif

TEST(RandomFills, BernoulliFillComparesEachDrawWithP) {
  random_number_generator g(12);
  random_number_generator twin(12);
  dvector v(1, 200);
  v.fill_randbi(0.3, g);
  int ones = 0;
  for (int i = 1; i <= 200; ++i) {
    EXPECT_EQ(v(i), twin.better_rand() <= 0.3 ? 1.0 : 0.0) << i;
    ones += v(i) == 1.0;
  }
  // 200 draws at p = 0.3 give 60 ones on average with standard deviation sqrt(42) = 6.5, so the
  // limits lie over four deviations out.
  EXPECT_GT(ones, 30);
  EXPECT_LT(ones, 90);

  v.fill_randbi(1.0, g);
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(v(i), 1.0) << i;
  // A draw is above 0, so with p = 0 the comparison draw <= p fails for each element.
  v.fill_randbi(0.0, g);
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(v(i), 0.0) << i;
}

TEST(RandomFillsDeathTest, BernoulliFillRejectsProportionsOutsideTheUnitInterval) {
  const char* text = "Error in dvar_vector::fill_randbi proportions of successes must lie between 0 and 1\n";
  random_number_generator g(12);
  dvector v(1, 3);
  EXPECT_FATAL(v.fill_randbi(-0.01, g), 1, text);
  EXPECT_FATAL(v.fill_randbi(1.01, g), 1, text);
}

TEST(RandomFills, DeviatesHaveTheirDistributionsMoments) {
  const int n = 40000;
  random_number_generator g(2024);
  dvector u(1, n), z(1, n);
  u.fill_randu(g);
  z.fill_randn(g);
  double su = 0, suu = 0, sz = 0, szz = 0, tail = 0;
  for (int i = 1; i <= n; ++i) {
    su += u(i), suu += u(i) * u(i);
    sz += z(i), szz += z(i) * z(i);
    tail += std::fabs(z(i)) > 1.96;
  }
  const double mu = su / n, mz = sz / n;
  // Standard errors at n = 40000 are 0.0014 for the uniform mean, 0.005 for the normal mean, 0.007
  // for the normal variance and 0.0011 for the tail share. The tolerances are more than five of
  // these wide, so they catch a wrong distribution, not a subtle one.
  EXPECT_NEAR(mu, 0.5, 0.01);
  EXPECT_NEAR(suu / n - mu * mu, 1.0 / 12.0, 0.003);
  EXPECT_NEAR(mz, 0.0, 0.03);
  EXPECT_NEAR(szz / n - mz * mz, 1.0, 0.04);
  EXPECT_NEAR(tail / n, 0.05, 0.006);
}
