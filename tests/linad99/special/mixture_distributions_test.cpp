// Normal-Cauchy mixture distribution functions against their defining
// formulas, and the inverse normal from log p against exact quantiles.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {
double exact_phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double exact_cauchy(double x) { return 0.5 + std::atan(x / std::sqrt(2.0)) / M_PI; }
}  // namespace

TEST(CumdMixture, AreTheWeightedNormalAndCauchyDistributions) {
  for (double x : {-40.0, -6.0, -2.0, -0.3, 0.0, 0.7, 1.96, 5.0, 40.0}) {
    EXPECT_NEAR(cumd_mixture(x), 0.95 * exact_phi(x) + 0.05 * exact_cauchy(x), 1e-7) << x;
    EXPECT_NEAR(cumd_mixture_02(x), 0.98 * exact_phi(x) + 0.02 * exact_cauchy(x), 1e-7) << x;
  }
  EXPECT_NEAR(cumd_mixture(0.0), 0.5, 1e-9);
  EXPECT_NEAR(cumd_mixture_02(0.0), 0.5, 1e-9);
  // Beyond the normal part's range only the Cauchy tail is left.
  EXPECT_NEAR(cumd_mixture(-100.0), 0.05 * exact_cauchy(-100.0), 1e-8);
  EXPECT_GT(cumd_mixture(-100.0), cumd_mixture_02(-100.0));
}

TEST(InvCumdNormLn, MatchesNormalQuantilesWithinTheApproximationError) {
  struct Case {
    double log_p;
    double z;
  };
  const Case cases[] = {
      {std::log(1e-10), -6.361340902404056}, {std::log(0.001), -3.090232306167813},
      {std::log(0.025), -1.9599639845400538}, {std::log(0.1), -1.2815515655446008},
      {std::log(0.5), 0.0},                   {std::log(0.9), 1.2815515655446008},
      {std::log(0.975), 1.9599639845400536},  {std::log(0.999), 3.090232306167813},
      {-1e-11, 6.706023155495136},            {-1e-12, 7.034483825301132},
  };
  for (const Case& c : cases) EXPECT_NEAR(inv_cumd_norm_ln(c.log_p), c.z, 4.5e-4) << c.log_p;
  EXPECT_NEAR(inv_cumd_norm_ln(std::log(0.975)), 1.9603949, 1e-6);
}

TEST(InvCumdNormLn, KeepsTheUpperTailExactCloseToOne) {
  // log(1 - p) from log p = -1e-12 by its series, not by 1 - exp(x), which
  // loses four digits here; the result is the approximation at the exact t.
  const double x = -1e-12;
  const double t = std::sqrt(-2.0 * (std::log(1e-12) + std::log1p(-0.5e-12)));
  const double r = (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                   (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  EXPECT_NEAR(inv_cumd_norm_ln(x), t - r, 1e-12);
  // The two sides of the switch at -1e-10 agree.
  EXPECT_NEAR(inv_cumd_norm_ln(-1e-10), inv_cumd_norm_ln(-1.0000001e-10), 1e-7);
}

TEST(InvCumdNormLn, ReportsANonNegativeArgumentAndReturnsZero) {
  for (double x : {0.0, 0.5}) {
    testing::internal::CaptureStderr();
    const double z = inv_cumd_norm_ln(x);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(z, 0.0);
    EXPECT_EQ(err, std::string("Illegal argument to inv_cumd_norm = ") + (x == 0.0 ? "0" : "0.5") + "\n");
  }
}
