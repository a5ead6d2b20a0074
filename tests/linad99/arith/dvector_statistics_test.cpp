// Reductions and summary statistics of constant vectors (sum, norms,
// extremes, mean, population variance, zero margins, first differences, the
// regression criterion), the integer squared norm and the small scalar
// helpers, at several index origins, with their failures.
#include <fvar.hpp>

#include <cmath>
#include <limits>

#include "constant_vector_values.hpp"
#include "fatal_expect.hpp"

namespace {
const int origins[] = {0, 3, -2};
}  // namespace

TEST(DvectorReductions, SumAndNormsFollowTheirFormulas) {
  for (int lb : origins) {
    SCOPED_TRACE(lb);
    const dvector v = vector_at(lb, {3.0, -4.0, 12.0});
    EXPECT_EQ(sum(v), 11.0);
    EXPECT_EQ(norm2(v), 169.0);
    EXPECT_EQ(norm(v), 13.0);
  }
  EXPECT_EQ(sum(dvector()), 0.0);
  EXPECT_EQ(norm2(dvector()), 0.0);
  // A zero vector returns its sum of squares as it is: +0, never NaN.
  const double zero_norm = norm(vector_at(0, {0.0, -0.0}));
  EXPECT_EQ(zero_norm, 0.0);
  EXPECT_FALSE(std::signbit(zero_norm));
}

TEST(DvectorReductions, TheFirstOfEqualExtremesWins) {
  for (int lb : origins) {
    SCOPED_TRACE(lb);
    EXPECT_EQ(max(vector_at(lb, {1, 3, 3})), 3.0);
    EXPECT_EQ(min(vector_at(lb, {5, -2, 7, -2})), -2.0);
    EXPECT_EQ(max(vector_at(lb, {-1})), -1.0);
    // Signed zeros compare equal, so the first one is kept.
    EXPECT_TRUE(std::signbit(min(vector_at(lb, {-0.0, 0.0}))));
    EXPECT_FALSE(std::signbit(max(vector_at(lb, {0.0, -0.0}))));
  }
}

TEST(DvectorReductions, ExtremesOfAVectorWithoutElementsEndTheRun) {
  EXPECT_FATAL(min(dvector()), 1, "Error -- vector has no elements in min(_CONST dvector&)\n");
  EXPECT_FATAL(max(dvector()), 1, "Error -- vector has no elements in max(_CONST dvector&)\n");
}

TEST(DvectorReductions, IntegerSquaredNormSumsSquaresInInt) {
  ivector v(-1, 1);
  v(-1) = 3;
  v(0) = -4;
  v(1) = 1;
  EXPECT_EQ(norm2(v), 26);
  EXPECT_EQ(norm2(ivector()), 0);
}

TEST(DvectorStatistics, MeanVarianceAndStandardDeviationDivideByN) {
  for (int lb : origins) {
    SCOPED_TRACE(lb);
    const dvector x = vector_at(lb, {1, 2, 3, 4});
    EXPECT_EQ(mean(x), 2.5);
    EXPECT_DOUBLE_EQ(var(x), 1.25);
    EXPECT_DOUBLE_EQ(std_dev(x), std::sqrt(1.25));
  }
  const dvector y = vector_at(0, {2.0, -1.0, 0.5, 7.0, 3.5});
  double s = 0, q = 0;
  for (int i = 0; i <= 4; ++i) s += y(i), q += y(i) * y(i);
  const double n = 5;
  EXPECT_DOUBLE_EQ(var(y), q / n - (s / n) * (s / n));
  EXPECT_DOUBLE_EQ(std_dev(y), std::sqrt(q / n - (s / n) * (s / n)));
  EXPECT_TRUE(std::isnan(mean(dvector())));
}

TEST(DvectorStatistics, ConstantVectorsHaveStandardDeviationZeroDespiteRounding) {
  for (int lb : origins) {
    SCOPED_TRACE(lb);
    // The mean square falls a few units in the last place below the squared
    // mean here, so the formula's variance is slightly negative.
    const dvector x = vector_at(lb, {1.1, 1.1});
    EXPECT_LT(var(x), 0.0);
    EXPECT_GT(var(x), -1e-15);
    EXPECT_EQ(std_dev(x), 0.0);
    EXPECT_EQ(std_dev(vector_at(lb, {2.0, 2.0, 2.0})), 0.0);
  }
  EXPECT_TRUE(std::isnan(std_dev(dvector())));
}

TEST(DvectorStatistics, ZeroMarginsAreTheEndsOfTheLeadingAndTrailingRuns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::vector<double> values;
    int minnz_offset, maxnz_offset;  // from the lower index
  } cases[] = {
      {{0, 0, 5, 0}, 1, 3}, {{5, 0, 0}, 0, 1}, {{0, 0}, 0, 1},   {{7}, 0, 0},
      {{0}, 0, 0},          {{1, 2}, 0, 1},    {{0, nan, 0}, 0, 2}, {{0, 0, 3, 0, 4, 0, 0}, 1, 5},
  };
  for (int lb : origins) {
    for (const auto& c : cases) {
      dvector x(lb, lb + static_cast<int>(c.values.size()) - 1);
      for (int k = 0; k < static_cast<int>(c.values.size()); ++k) x(lb + k) = c.values[k];
      EXPECT_EQ(minnz(x), lb + c.minnz_offset) << "origin " << lb << ", case of size " << c.values.size();
      EXPECT_EQ(maxnz(x), lb + c.maxnz_offset) << "origin " << lb << ", case of size " << c.values.size();
    }
  }
  // An empty range gives its lower and its upper index.
  EXPECT_EQ(minnz(dvector()), 1);
  EXPECT_EQ(maxnz(dvector()), 0);
}

TEST(DvectorStatistics, FirstDifferenceDropsTheLastIndex) {
  for (int lb : origins) {
    expect_vector(first_difference(vector_at(lb, {1.0, 4.0, 2.5})), lb, {3.0, -1.5});
    expect_vector(first_difference(vector_at(lb, {1.0, 4.0})), lb, {3.0});
  }
}

TEST(DvectorStatistics, FirstDifferenceNeedsTwoElements) {
  EXPECT_FATAL(first_difference(vector_at(3, {1.0})), 1,
               "Error -- vector size too small in first_difference(_CONST dvector&)\n");
  EXPECT_FATAL(first_difference(dvector()), 1,
               "Error -- vector size too small in first_difference(_CONST dvector&)\n");
}

TEST(DvectorStatistics, RegressionIsHalfNTimesTheLogOfTheMeanSquaredResidual) {
  for (int lb : origins) {
    const dvector obs = vector_at(lb, {1.0, 2.0, 4.0});
    const dvector pred = vector_at(lb, {1.5, 2.0, 3.0});
    EXPECT_DOUBLE_EQ(regression(obs, pred), 1.5 * std::log(1.25 / 3.0)) << lb;
    const double exact_fit = regression(obs, obs);
    EXPECT_TRUE(std::isinf(exact_fit) && exact_fit < 0) << lb;
  }
  EXPECT_FATAL(regression(vector_at(1, {1, 2}), vector_at(0, {1, 2})), 1,
               "Index bounds do not match in dvector operator - (_CONST dvector&,_CONST dvector&)\n");
}

TEST(ConstantScalarFunctions, PowersAverageAndExtremaFollowTheirFormulas) {
  EXPECT_EQ(avg(1.0, 4.0), 2.5);
  EXPECT_EQ(square(-3.0), 9.0);
  EXPECT_EQ(cube(-2.0), -8.0);
  EXPECT_EQ(fourth(-2.0), 16.0);
  EXPECT_EQ(max(3, 3), 3);
  EXPECT_EQ(max(2, 5), 5);
  EXPECT_EQ(admax(7, -1), 7);
  EXPECT_EQ(admin(7, -1), -1);
  EXPECT_EQ(dmax(1.5, -2.0), 1.5);
  EXPECT_EQ(dmin(1.5, -2.0), -2.0);
  // On equal values the second argument is returned.
  EXPECT_TRUE(std::signbit(dmin(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(dmin(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(dmax(0.0, -0.0)));
}
