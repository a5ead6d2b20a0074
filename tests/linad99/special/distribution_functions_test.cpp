// Normal and Cauchy distribution functions against known values of the exact
// distributions, within the accuracy of their approximations.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

TEST(CumdNorm, MatchesTheNormalDistributionWithinTheApproximationError) {
  struct Case {
    double x;
    double phi;
  };
  const Case cases[] = {
      {-5.0, 2.866515718791939e-07}, {-3.0, 0.0013498980316300946}, {-1.96, 0.024997895148220435},
      {-0.5, 0.3085375387259869},    {0.25, 0.5987063256829237},    {1.0, 0.8413447460685429},
      {2.5, 0.9937903346742238},     {4.0, 0.9999683287581669},
  };
  for (const Case& c : cases) EXPECT_NEAR(cumd_norm(c.x), c.phi, 7.5e-8) << c.x;
}

TEST(CumdNorm, UsesTheTenDigitDensityFactor) {
  // 1 - 0.3989422804 * P(1), with P(1) = 1.253314136: 0.50000000052660...
  // (a full-precision 1/sqrt(2 pi) would give 0.50000000052481...).
  EXPECT_NEAR(cumd_norm(0.0), 0.5000000005266043, 1e-15);
}

TEST(CumdNorm, IsExactlyZeroOrOneBeyondThirty) {
  EXPECT_EQ(cumd_norm(30.0001), 1.0);
  EXPECT_EQ(cumd_norm(1e300), 1.0);
  EXPECT_EQ(cumd_norm(-30.0001), 0.0);
  EXPECT_EQ(cumd_norm(-1e300), 0.0);
  // At -30 itself the formula still applies and gives a tiny positive value.
  EXPECT_GT(cumd_norm(-30.0), 0.0);
  EXPECT_LT(cumd_norm(-30.0), 1e-190);
}

TEST(CumdCauchy, IsTheCauchyDistributionWithScaleRootTwo) {
  const double root2 = std::sqrt(2.0);
  struct Case {
    double x;
    double f;
  };
  // F(x) = 1/2 + atan(x / sqrt 2) / pi; the rounded pi costs below 1e-8.
  const Case cases[] = {
      {0.0, 0.5}, {root2, 0.75}, {-root2, 0.25}, {root2 * std::sqrt(3.0), 5.0 / 6.0}, {1e12, 1.0}};
  for (const Case& c : cases) EXPECT_NEAR(cumd_cauchy(c.x), c.f, 1e-8) << c.x;
  EXPECT_EQ(cumd_cauchy(0.0), 0.5);
}
