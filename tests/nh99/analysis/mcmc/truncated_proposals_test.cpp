// Truncated proposal draws and the functions behind them: draws stay inside
// their bounds with the log densities of the truncated distributions, the
// far-tail regimes of the normal, the sequential multivariate scheme, the
// normal tail series, the mixture inverses, and the soft-bounded random step.
#include <cmath>
#include <vector>
#include <quillet.hpp>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "../../parameters/fresh_registry.hpp"

namespace {

// 1 - Phi(x) to full precision.
double upper_tail(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

using TruncatedProposals = program_test::fresh_registry;
using TruncatedProposalsDeathTest = TruncatedProposals;

TEST_F(TruncatedProposals, UnboundedNormalDrawHasThePlainLogDensity) {
  long seed = -5;
  for (int k = 0; k < 20; ++k) {
    double y = 0.0, lp = 1.0;
    get_bounded_normal(-1e90, 1e90, y, lp, seed);
    EXPECT_EQ(lp, -0.5 * y * y);
    double lp_virtual = 0.0;
    get_bounded_normal_virtual(-1e90, 1e90, y, lp_virtual);
    EXPECT_EQ(lp_virtual, lp);
  }
}

// Bounds inside the centre, both far right and both far left: every draw
// lies in the stretch (on a bound where the quick inverse of a far tail
// crosses it), and lp is the log density of the truncated normal up to the
// constant log sqrt(2 pi).
TEST_F(TruncatedProposals, NormalDrawsStayInsideTheirBoundsInEveryRegime) {
  const struct {
    double x1, x2;
  } cases[] = {{-0.5, 1.5}, {6.0, 8.0}, {-8.0, -6.0}, {5.5, 5.6}, {-40.0, -30.0}};
  for (const auto& c : cases) {
    long seed = -17;
    // Phi(x2) - Phi(x1), from the tail nearer each stretch.
    const double mass =
        c.x2 < 0 ? upper_tail(-c.x2) - upper_tail(-c.x1) : upper_tail(c.x1) - upper_tail(c.x2);
    for (int k = 0; k < 400; ++k) {
      double y = 0.0, lp = 0.0;
      get_bounded_normal(c.x1, c.x2, y, lp, seed);
      ASSERT_GE(y, c.x1) << c.x1 << " draw " << k;
      ASSERT_LE(y, c.x2) << c.x1 << " draw " << k;
      if (mass > 0) {
        EXPECT_NEAR(lp, -0.5 * y * y - std::log(mass), 1e-4) << c.x1;
      }
      double lp_virtual = 0.0;
      get_bounded_normal_virtual(c.x1, c.x2, y, lp_virtual);
      EXPECT_EQ(lp_virtual, lp) << c.x1;
    }
  }
}

// A seed gives the formulas' draws: the inverse at the uniform number the
// generator gives, squeezed in the centre and as drawn in a far tail. The
// generator's table is shared, so the numbers are drawn again afterwards.
TEST_F(TruncatedProposals, DrawsAreTheFormulasPointsAtTheGeneratorsNumbers) {
  const int n = 50;
  std::vector<double> centre, tail, mixture;
  long seed = -23;
  for (int k = 0; k < n; ++k) {
    double y = 0.0, lp = 0.0;
    get_bounded_normal(-0.5, 1.5, y, lp, seed);
    centre.push_back(y);
    get_bounded_normal(6.0, 9.0, y, lp, seed);
    tail.push_back(y);
    get_bounded_mixture(-1.0, 4.0, y, lp, seed);
    mixture.push_back(y);
  }
  seed = -23;
  const double f1 = cumd_norm(-0.5);
  const double l1 = ln_normal_tail(6.0);
  const double e = std::exp(ln_normal_tail(9.0) - l1);
  const double g1 = cumd_mixture(-1.0);
  for (int k = 0; k < n; ++k) {
    double u = better_rand(seed);
    EXPECT_EQ(centre[k], inv_cumd_norm((cumd_norm(1.5) - f1) * (0.9998 * u + 0.0001) + f1)) << k;
    u = better_rand(seed);
    const double t = -inv_cumd_norm_ln(l1 + std::log((1.0 - e) * u + e));
    EXPECT_EQ(tail[k], t < 6.0 ? 6.0 : t > 9.0 ? 9.0 : t) << k;
    u = better_rand(seed);
    EXPECT_EQ(mixture[k], inv_cumd_mixture((cumd_mixture(4.0) - g1) * (0.9998 * u + 0.0001) + g1)) << k;
  }
}

TEST_F(TruncatedProposals, RightTailDrawsFollowTheTruncatedDistribution) {
  // Half of the mass of the normal beyond 6 lies below its median.
  long seed = -29;
  const double median = -inv_cumd_norm_ln(std::log(0.5 * upper_tail(6.0)));
  int below = 0;
  const int draws = 4000;
  for (int k = 0; k < draws; ++k) {
    double y = 0.0, lp = 0.0;
    get_bounded_normal(6.0, 1e90, y, lp, seed);
    if (y < median) ++below;
  }
  EXPECT_NEAR(below / double(draws), 0.5, 0.03);
}

TEST_F(TruncatedProposals, CauchyAndMixtureDrawsCarryTheirTruncatedDensities) {
  long seed = -3;
  for (int k = 0; k < 200; ++k) {
    double y = 0.0, lp = 0.0;
    get_bounded_cauchy(-2.0, 30.0, y, lp, seed);
    ASSERT_GT(y, -2.0);
    ASSERT_LT(y, 30.0);
    EXPECT_NEAR(lp, -std::log(cumd_cauchy(30.0) - cumd_cauchy(-2.0)) - std::log(1.0 + 0.5 * y * y), 1e-12);
    get_bounded_mixture(-1.0, 4.0, y, lp, seed);
    ASSERT_GT(y, -1.0);
    ASSERT_LT(y, 4.0);
    EXPECT_NEAR(lp, log_likelihood_mixture(y) - std::log(cumd_mixture(4.0) - cumd_mixture(-1.0)), 1e-12);
    // A stretch narrower than the error of the mixture's fitted inverse: a
    // point beyond a bound becomes the bound.
    get_bounded_mixture(0.3, 0.302, y, lp, seed);
    ASSERT_GE(y, 0.3);
    ASSERT_LE(y, 0.302);
  }
}

// y = ch w with every coordinate inside (a, b); lp sums the coordinates'
// terms, and the virtual density of the same standardized values is -lp.
TEST_F(TruncatedProposals, SequentialSchemeKeepsEveryCoordinateInsideItsBounds) {
  const int n = 3;
  dmatrix ch(1, n, 1, n);
  ch.initialize();
  ch(1, 1) = 2.0;
  ch(2, 1) = 0.5, ch(2, 2) = 1.0;
  ch(3, 1) = -0.7, ch(3, 2) = 0.3, ch(3, 3) = 0.4;
  const dvector a = make_point(1, {-1.0, -0.5, -3.0});
  const dvector b = make_point(1, {0.5, 2.0, 0.2});
  long seed = -41;
  for (int kind = 0; kind < 3; ++kind) {
    for (int k = 0; k < 100; ++k) {
      dvector lo(1, n), hi(1, n), y(1, n);
      lo = a, hi = b;
      y.initialize();
      double lp = 0.0;
      if (kind == 0) generate_actual_multivariate(n, lo, hi, ch, seed, lp, y);
      if (kind == 1) generate_actual_multivariate_cauchy(n, lo, hi, ch, seed, lp, y);
      if (kind == 2) generate_actual_multivariate_mixture(n, lo, hi, ch, seed, lp, y);
      for (int j = 1; j <= n; ++j) {
        ASSERT_GT(y(j), a(j)) << kind << " " << j;
        ASSERT_LT(y(j), b(j)) << kind << " " << j;
      }
      if (kind != 0) continue;
      // The standardized values: w solves ch w = y, forwards.
      dvector w(1, n);
      for (int i = 1; i <= n; ++i) {
        double s = y(i);
        for (int j = 1; j < i; ++j) s -= ch(i, j) * w(j);
        w(i) = s / ch(i, i);
      }
      lo = a, hi = b;
      double lp_virtual = 0.0;
      generate_virtual_multivariate(n, lo, hi, ch, lp_virtual, w);
      EXPECT_NEAR(lp_virtual, -lp, 1e-9);
    }
  }
}

TEST_F(TruncatedProposals, BoundedMultivariateFormsLeaveTheirBoundsAlone) {
  const int n = 2;
  dmatrix ch(1, n, 1, n);
  ch.initialize();
  ch(1, 1) = 1.0, ch(2, 1) = 0.2, ch(2, 2) = 0.5;
  dvector a = make_point(1, {-1.0, -1.0});
  dvector b = make_point(1, {1.0, 2.0});
  long seed = -9;
  double lp = 0.0, lq = 0.0;
  int flag = 7;
  dvector y = bounded_multivariate_cauchy(n, a, b, ch, seed, lp, lq, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_DOUBLE_EQ(lq, 1.0 + lp);
  EXPECT_EQ(a(1), -1.0);
  EXPECT_EQ(b(2), 2.0);
  for (int j = 1; j <= n; ++j) EXPECT_TRUE(a(j) < y(j) && y(j) < b(j)) << j;
  flag = 7;
  y = bounded_multivariate_mixture(n, a, b, ch, seed, lp, flag);
  EXPECT_EQ(flag, 0);
  for (int j = 1; j <= n; ++j) EXPECT_TRUE(a(j) < y(j) && y(j) < b(j)) << j;
  EXPECT_EQ(a(2), -1.0);
  EXPECT_EQ(b(1), 1.0);
}

TEST_F(TruncatedProposals, RobustProposalPicksAComponentAndMixesTheirDensities) {
  const int n = 2;
  dmatrix ch1(1, n, 1, n), ch2(1, n, 1, n), m1(1, n, 1, n), m2(1, n, 1, n);
  ch1.initialize(), ch2.initialize(), m1.initialize(), m2.initialize();
  ch1(1, 1) = 1.0, ch1(2, 2) = 1.0;
  ch2(1, 1) = 3.0, ch2(2, 2) = 3.0;
  m1(1, 1) = 1.0, m1(2, 2) = 1.0;
  m2(1, 1) = 1.0 / 3.0, m2(2, 2) = 1.0 / 3.0;
  const dvector a = make_point(1, {-1e90, -1e90});
  dvector b = make_point(1, {1e90, 1e90});
  int picked[2] = {0, 0};
  long seed = -13;
  for (double x : {0.0, 1.0, 0.3}) {
    for (int k = 0; k < 50; ++k) {
      double lp1 = 0.0, lp2 = 0.0, lmix = 0.0;
      int flag = -1;
      bounded_robust_multivariate_normal(n, a, b, ch1, ch2, m1, m2, x, seed, lp1, lp2, lmix, flag);
      ASSERT_TRUE(flag == 0 || flag == 1);
      ++picked[flag];
      if (x == 0.0) {
        EXPECT_EQ(flag, 0);
      }
      if (x == 1.0) {
        EXPECT_EQ(flag, 1);
      }
      const double r = n / 2.0 + lp1;
      const double s = n / 2.0 + lp2;
      EXPECT_NEAR(lmix, std::log((1.0 - x) * std::exp(r) + x * std::exp(s)), 1e-12) << x;
    }
  }
  EXPECT_GT(picked[0], 0);
  EXPECT_GT(picked[1], 0);
}

// The series is asymptotic: about 1e-3 off at 2, a few parts in 1e5 at 3,
// and closer the further out.
TEST_F(TruncatedProposals, NormalTailSeriesMatchesTheTailProbability) {
  const struct {
    double x, tol;
  } cases[] = {{2.0, 2e-3}, {3.0, 1e-4}, {5.0, 1e-6}, {8.0, 1e-8}, {20.0, 1e-11}};
  for (const auto& c : cases) {
    const double x = c.x;
    EXPECT_NEAR(ln_normal_tail_right(x), std::log(upper_tail(x)), c.tol) << x;
    EXPECT_EQ(ln_normal_tail_left(-x), ln_normal_tail_right(x)) << x;
    EXPECT_EQ(ln_normal_tail(-x), ln_normal_tail_right(x)) << x;
    EXPECT_EQ(ln_normal_tail(x), ln_normal_tail_right(x)) << x;
  }
  // Beyond the range of doubles for the probability itself: log(phi(x)/x) and
  // the first terms of the same expansion in 1/x^2.
  const double q = 1600.0;
  const double far = -800.0 - 0.5 * std::log(2.0 * M_PI) - std::log(40.0) +
                     std::log(1.0 - 1.0 / q + 3.0 / (q * q) - 15.0 / (q * q * q));
  EXPECT_NEAR(ln_normal_tail_right(40.0), far, 1e-9);
}

TEST_F(TruncatedProposalsDeathTest, NormalTailSeriesRefusesThePointsNearTheCentre) {
  EXPECT_EXIT(ln_normal_tail_right(1.5), ::testing::ExitedWithCode(1),
              ::testing::HasSubstr("arugument of ln_normal_tail_right must be > 2.0 you have 1.5\n"));
  EXPECT_EXIT(ln_normal_tail_left(-1.0), ::testing::ExitedWithCode(1),
              ::testing::HasSubstr("arugument of ln_normal_tail_left must be < -2.0 you have -1\n"));
  EXPECT_EXIT(ln_normal_tail(0.5), ::testing::ExitedWithCode(1),
              ::testing::HasSubstr("arugument of ln_normal_tail_right must be > 2.0 you have 0.5\n"));
}

TEST_F(TruncatedProposals, MixtureInversesAreOddAndInvertTheMixtures) {
  EXPECT_EQ(inv_cumd_mixture(0.5), 0.0);
  EXPECT_EQ(inv_cumd_mixture_02(0.5), 0.0);
  EXPECT_EQ(inv_cumd_mixture(0.001), inv_cumd_cauchy(0.02));
  EXPECT_EQ(inv_cumd_mixture_02(0.001), inv_cumd_cauchy(0.05));
  for (double p : {0.0005, 0.01, 0.03, 0.1, 0.3, 0.45}) {
    EXPECT_NEAR(inv_cumd_mixture(1.0 - p), -inv_cumd_mixture(p), 1e-9) << p;
    EXPECT_NEAR(inv_cumd_mixture_02(1.0 - p), -inv_cumd_mixture_02(p), 1e-9) << p;
  }
  // The fitted inverses are good to a few parts in 1e3 of probability.
  for (double p : {0.0025, 0.005, 0.02, 0.0303, 0.05, 0.1, 0.25, 0.49, 0.6, 0.9, 0.99}) {
    EXPECT_NEAR(cumd_mixture(inv_cumd_mixture(p)), p, 2.5e-3) << p;
    EXPECT_NEAR(cumd_mixture_02(inv_cumd_mixture_02(p)), p, 2.5e-3) << p;
  }
}

TEST_F(TruncatedProposals, MixtureLogDensitiesAtTheCentreAndFarOut) {
  EXPECT_DOUBLE_EQ(log_likelihood_mixture(0.0), std::log(0.01254 + 0.379));
  EXPECT_DOUBLE_EQ(log_likelihood_mixture_02(0.0), std::log(0.004502 + 0.391));
  // Far out only the Cauchy part is left.
  EXPECT_NEAR(log_likelihood_mixture(100.0), std::log(0.01254 / 5001.0), 1e-12);
  EXPECT_EQ(log_likelihood_mixture(-1.7), log_likelihood_mixture(1.7));
}

TEST_F(TruncatedProposals, ZeroStepOrZeroSpreadLeavesTheValueAtItsCentre) {
  double jac = 0.0;
  EXPECT_EQ(new_value_mc(jac, 0.7, 0.0, 1.0, 0.0, 0.2), 0.7);
  EXPECT_NEAR(jac, std::fmin(0.5 * 0.7, 0.2), 1e-9);
  EXPECT_EQ(new_value_mc(jac, 0.7, 0.0, 1.0, 0.0, 5.0), 0.7);
  EXPECT_NEAR(jac, 0.35, 1e-9);
  for (double d : {-3.0, -0.2, 0.4, 8.0}) {
    EXPECT_EQ(new_value_mc(jac, 0.7, 0.0, 1.0, d, 0.0), 0.7) << d;
    EXPECT_EQ(jac, 0.0) << d;
  }
}

// Small steps are d times the spread; a step never passes half the room in
// its direction unless |d| is large, and then it only approaches the bound.
// jac is the derivative of the new value by d (away from the kink where the
// squeezing starts).
TEST_F(TruncatedProposals, SoftBoundedStepStaysInsideAndReportsItsSlope) {
  const double lo = -1.0, hi = 3.0, x0 = 2.0, e = 0.3;
  double jac = 0.0;
  EXPECT_NEAR(new_value_mc(jac, x0, lo, hi, 1.5, e), x0 + 0.45, 1e-15);
  EXPECT_NEAR(jac, e, 1e-9);
  EXPECT_NEAR(new_value_mc(jac, x0, lo, hi, -2.0, e), x0 - 0.6, 1e-15);
  for (double d : {-100.0, -8.0, -4.0, -1.0, 0.5, 1.9, 2.5, 10.0, 1e6}) {
    const double v = new_value_mc(jac, x0, lo, hi, d, e);
    EXPECT_GT(v, lo) << d;
    EXPECT_LT(v, hi) << d;
    const double h = 1e-4;
    double unused = 0.0;
    const double slope =
        (new_value_mc(unused, x0, lo, hi, d + h, e) - new_value_mc(unused, x0, lo, hi, d - h, e)) / (2.0 * h);
    EXPECT_NEAR(jac, slope, 1e-4 * (1.0 + std::fabs(slope))) << d;
  }
  // With a wide spread the room caps the step: half of it before squeezing.
  EXPECT_NEAR(new_value_mc(jac, x0, lo, hi, 1.0, 100.0), x0 + 0.5, 1e-15);
  EXPECT_LT(new_value_mc(jac, x0, lo, hi, 1e9, 100.0), hi);
  EXPECT_GT(new_value_mc(jac, x0, lo, hi, 1e9, 100.0), hi - 1e-6);
}

TEST_F(TruncatedProposals, SmallerAndLargerOfTwo) {
  EXPECT_EQ(ssmin(1.0, 1.0), 1.0);
  EXPECT_EQ(ssmax(1.0, 1.0), 1.0);
  EXPECT_EQ(ssmin(-2.0, 3.0), -2.0);
  EXPECT_EQ(ssmax(-2.0, 3.0), 3.0);
  EXPECT_EQ(ssmin(3.0, -2.0), -2.0);
  EXPECT_EQ(ssmax(3.0, -2.0), 3.0);
}

}  // namespace
