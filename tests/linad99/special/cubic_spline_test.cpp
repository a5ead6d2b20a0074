// The cubic spline: the known natural spline, exact reproduction of lines and
// (with their end slopes) cubics, the renumbering of the vectors it is given,
// the callable object, and mismatched or too few knots.
#include <gtest/gtest.h>

#include <cmath>
#include <fvar.hpp>
#include <vector>

#include "gradient_check.hpp"

namespace {
// Passed as an end slope, this value asks for zero second derivative at that end instead of being
// fitted as a slope. Several tests below rely on the resulting zeros at the ends of y2.
constexpr double natural = 1e30;

// The index range is asserted before any element is read, so a wrong range stops the helper before
// v(lb + k) could leave v. The assertion returns from this helper only; the calling test goes on.
void expect_values(const dvector& v, int lb, const std::vector<double>& expected, double tol) {
  ASSERT_EQ(v.indexmin(), lb);
  ASSERT_EQ(v.indexmax(), lb + static_cast<int>(expected.size()) - 1);
  for (int k = 0; k < static_cast<int>(expected.size()); ++k)
    EXPECT_NEAR(v(lb + k), expected[k], tol) << lb + k;
}
}  // namespace

TEST(CubicSpline, NaturalSplineThroughAPeakHasTheKnownValues) {
  const dvector x = make_point(1, {0, 1, 2});
  const dvector y = make_point(1, {0, 1, 0});
  // With unit spacing and zero end curvatures, the middle equation is 4 y2(2) = 6 ((0 - 1) - (1 -
  // 0)) = -12, hence -3.
  const dvector y2 = spline(x, y, natural, natural);
  expect_values(y2, 1, {0, -3, 0}, 1e-15);
  struct point {
    double u, value;
  };
  // On [0, 1] and beyond 0: (3u - u^3)/2; the other half mirrors it.
  for (const point p : {point{0.5, 0.6875}, point{1.5, 0.6875}, point{0.25, 0.3671875}, point{1.0, 1.0},
                        point{0.0, 0.0}, point{2.0, 0.0}, point{-1.0, -1.0}}) {
    // At u = -1 the first piece is simply continued: (3(-1) + 1)/2 = -1.
    EXPECT_NEAR(splint(x, y, y2, p.u), p.value, 1e-15) << p.u;
  }
}

TEST(CubicSpline, ReproducesALineAndWithItsEndSlopesACubic) {
  const dvector x = make_point(1, {-1.0, 0.5, 0.8, 2.0, 3.5});
  dvector line(1, 5), cubic(1, 5);
  for (int i = 1; i <= 5; ++i) {
    line(i) = 2.0 - 0.5 * x(i);
    cubic(i) = x(i) * x(i) * x(i) - 2.0 * x(i) + 1.0;
  }
  const dvector flat = spline(x, line, -0.5, -0.5);
  // The end slopes are 3x^2 - 2 at the outer knots: 1 at x = -1 and 34.75 at x = 3.5. Natural ends
  // would force zero curvature there, where the cubic has -6 and 21, and the reproduction would
  // fail.
  const dvector curved = spline(x, cubic, 3 * 1.0 - 2, 3 * 3.5 * 3.5 - 2);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(flat(i), 0.0, 1e-14) << i;
    EXPECT_NEAR(curved(i), 6 * x(i), 1e-12) << i;
  }
  // The points -3 and 6 lie outside the knots, so they check that the end pieces are extended; 0.8
  // falls on an interior knot.
  for (double u : {-3.0, -1.0, 0.1, 0.8, 1.7, 3.5, 6.0}) {
    EXPECT_NEAR(splint(x, line, flat, u), 2.0 - 0.5 * u, 1e-13) << u;
    EXPECT_NEAR(splint(x, cubic, curved, u), u * u * u - 2 * u + 1, 1e-11) << u;
  }
}

TEST(CubicSpline, KnotsReturnTheirValues) {
  const dvector x = make_point(1, {0.0, 0.3, 1.1, 1.2, 4.0, 4.5});
  const dvector y = make_point(1, {2.0, -1.0, 0.5, 0.7, 3.0, -2.0});
  const dvector y2 = spline(x, y, natural, 0.4);
  // Equality is exact, so at a knot the neighbour's value and both curvature terms must drop out
  // without leaving rounding behind.
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(splint(x, y, y2, x(i)), y(i)) << i;
}

TEST(CubicSpline, VectorsEndNumberedFromTheKnotsFirstIndex) {
  const dvector x = make_point(0, {0, 1, 2});
  const dvector y = make_point(0, {0, 1, 0});
  const dvector y2 = spline(x, y, natural, natural);
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(y.indexmin(), 0);
  expect_values(y2, 0, {0, -3, 0}, 1e-15);
  EXPECT_NEAR(splint(x, y, y2, 0.5), 0.6875, 1e-15);
  EXPECT_EQ(x.indexmin(), 0);
  EXPECT_EQ(y.indexmin(), 0);
  // Values and second derivatives numbered elsewhere take the knots' numbering.
  const dvector y_from_one = make_point(1, {0, 1, 0});
  expect_values(spline(x, y_from_one, natural, natural), 0, {0, -3, 0}, 1e-15);
  // Although y_from_one is const, the call has shifted its index range to start at 0. Its values
  // are untouched, but a caller still indexing from 1 would now read the wrong elements.
  expect_values(y_from_one, 0, {0, 1, 0}, 0.0);
  const dvector y2_from_five = make_point(5, {0, -3, 0});
  EXPECT_NEAR(splint(x, y, y2_from_five, 1.5), 0.6875, 1e-15);
  EXPECT_EQ(y2_from_five.indexmin(), 0);
}

TEST(CubicSplineFunction, EvaluatesPointsAndVectorsOfPoints) {
  dvector x = make_point(0, {0, 1, 2});
  dvector y = make_point(0, {0, 1, 0});
  const cubic_spline_function f(x, y, natural, natural);
  EXPECT_NEAR(f(0.5), 0.6875, 1e-15);
  expect_values(f.y2, 0, {0, -3, 0}, 1e-15);
  const dvector values = f(make_point(3, {0.5, 1.0, 1.5}));
  // The result keeps the argument's range, 3 to 5, not that of the knots.
  expect_values(values, 3, {0.6875, 1.0, 0.6875}, 1e-15);
  // The values are the caller's: a change is seen at once.
  y(1) = 2.0;
  // The point 1.0 is a knot, so the answer is y(1) whatever second derivatives f holds.
  EXPECT_EQ(f(1.0), 2.0);
}

TEST(CubicSpline, MismatchedLengthsWarnAndUseTheKnotsThatHaveValues) {
  const dvector x = make_point(1, {0, 1, 2, 3});
  const dvector y = make_point(1, {0, 1, 0});
  testing::internal::CaptureStderr();
  const dvector y2 = spline(x, y, natural, natural);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Incompatible bounds in input to spline\n");
  // The fourth knot has no value and gets 0, while the third becomes the natural end of the
  // spline.
  expect_values(y2, 1, {0, -3, 0, 0}, 1e-15);
  EXPECT_NEAR(splint(x, y, y2, 0.5), 0.6875, 1e-15);
}

TEST(CubicSpline, FewerThanTwoKnotsGiveZeroSecondDerivatives) {
  const dvector one = make_point(1, {2.0});
  const dvector value = make_point(1, {5.0});
  // A single knot spans no interval, so the given end slope of 0.0 has no effect and the result
  // keeps index 1.
  expect_values(spline(one, value, natural, 0.0), 1, {0.0}, 0.0);
  EXPECT_EQ(spline(dvector(), dvector(), natural, natural).size(), 0);
}
