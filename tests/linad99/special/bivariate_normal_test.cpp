// The bivariate normal distribution: against values from adaptive quadrature
// of the density on both sides of every switch of rule and method, its exact
// limits at correlations 0 and +-1, and the rectangle probability built on it.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
double phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }
}  // namespace

TEST(Cmvphi, IsPhiWithExactLimitsBeyondThirtySeven) {
  for (double z : {-36.0, -8.0, -7.0, -3.3, -0.6, 0.0, 0.25, 1.7, 7.5, 20.0}) {
    double zz = z;
    const double p = cmvphi_(&zz);
    EXPECT_NEAR(p, phi(z), 1e-15 + 1e-14 * phi(z)) << z;
  }
  double zero = 0.0, low = -37.5, high = 37.5;
  EXPECT_EQ(cmvphi_(&zero), 0.5);
  EXPECT_EQ(cmvphi_(&low), 0.0);
  EXPECT_EQ(cmvphi_(&high), 1.0);
}

TEST(Cumbvn, MatchesQuadratureAcrossEveryRuleAndMethod) {
  struct Case {
    double x, y, r, value;
  };
  // P(X <= x, Y <= y) by adaptive quadrature in multiple precision. The
  // correlations sit on both sides of 0.3 (six to twelve points), 0.75 (to
  // twenty) and 0.925 (to the expansion near |r| = 1), with both signs.
  const Case cases[] = {
      {0.5, -0.3, 0.2999, 0.30392731549323793}, {0.5, -0.3, 0.3, 0.30394048869071035},
      {1.2, 0.4, 0.5, 0.61975895882626146},     {-0.7, 0.8, -0.6, 0.12469082617952751},
      {0.3, 0.1, 0.8, 0.4739091040724302},      {-2.5, -2.0, 0.7, 0.0030104850282542904},
      {1.0, 1.5, 0.925, 0.83808704377193759},   {0.2, -0.4, 0.95, 0.34316750960984493},
      {-1.0, -0.5, 0.99, 0.1586530907979655},   {0.6, 0.9, -0.95, 0.54168678279306491},
      {2.0, -1.0, -0.99, 0.13590512198327976},
  };
  for (const Case& c : cases) EXPECT_NEAR(cumbvn(c.x, c.y, c.r), c.value, 1e-14) << c.r;
}

TEST(Cumbvn, IsTheProductAtZeroAndTheDegenerateDistributionAtPlusMinusOne) {
  for (double x : {-1.5, 0.0, 0.8}) {
    for (double y : {-0.4, 0.3, 2.2}) {
      EXPECT_NEAR(cumbvn(x, y, 0.0), phi(x) * phi(y), 1e-15) << x << " " << y;
      EXPECT_NEAR(cumbvn(x, y, 1.0), phi(std::min(x, y)), 1e-15) << x << " " << y;
      EXPECT_NEAR(cumbvn(x, y, -1.0), std::max(0.0, phi(x) - phi(-y)), 1e-15) << x << " " << y;
    }
  }
}

TEST(Cumbvn, RectangleIsTheMassBetweenItsCornersAndChangesSignWhenSwapped) {
  const double r = 0.45;
  const double box = cumbvn(1.0, 0.5, -0.2, -1.0, r);
  EXPECT_NEAR(
      box,
      cumbvn(1.0, 0.5, r) - cumbvn(-0.2, 0.5, r) - cumbvn(1.0, -1.0, r) + cumbvn(-0.2, -1.0, r),
      1e-15);
  EXPECT_GT(box, 0.0);
  EXPECT_NEAR(cumbvn(-0.2, 0.5, 1.0, -1.0, r), -box, 1e-15);
  EXPECT_NEAR(cumbvn(1.0, -1.0, -0.2, 0.5, r), -box, 1e-15);
  // Independent coordinates: the product of the two intervals' masses.
  EXPECT_NEAR(cumbvn(1.0, 0.5, -0.2, -1.0, 0.0), (phi(1.0) - phi(-0.2)) * (phi(0.5) - phi(-1.0)),
              1e-15);
}
