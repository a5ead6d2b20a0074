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

// The formulas' draws at a uniform number u, computed here: the inverse of
// the distribution function at the point of probability u within the
// bounds, u squeezed in the centre and as drawn in a far tail; and the log
// density of the truncated distribution at a point.
enum class draw_kind { normal, cauchy, mixture };

struct formula_draw {
  double point;
  double log_mass;
};

formula_draw formula_point(draw_kind kind, double x1, double x2, double u) {
  const double squeezed = 0.9998 * u + 0.0001;
  switch (kind) {
    case draw_kind::cauchy: {
      const double m = cumd_cauchy(x2) - cumd_cauchy(x1);
      return {inv_cumd_cauchy(m * squeezed + cumd_cauchy(x1)), std::log(m)};
    }
    case draw_kind::mixture: {
      const double m = cumd_mixture(x2) - cumd_mixture(x1);
      return {inv_cumd_mixture(m * squeezed + cumd_mixture(x1)), std::log(m)};
    }
    case draw_kind::normal:
      break;
  }
  if (x2 < -5.0) {
    const double l1 = ln_normal_tail(x1), l2 = ln_normal_tail(x2);
    const double e = std::exp(l1 - l2);
    return {inv_cumd_norm_ln(l2 + std::log((1.0 - e) * u + e)), l2 + std::log(1.0 - e)};
  }
  if (x1 > 5.0) {
    const double l1 = ln_normal_tail(x1), l2 = ln_normal_tail(x2);
    const double e = std::exp(l2 - l1);
    return {-inv_cumd_norm_ln(l1 + std::log((1.0 - e) * u + e)), l1 + std::log(1.0 - e)};
  }
  const double m = cumd_norm(x2) - cumd_norm(x1);
  return {inv_cumd_norm(m * squeezed + cumd_norm(x1)), std::log(m)};
}

double formula_log_density(draw_kind kind, double y, double log_mass) {
  switch (kind) {
    case draw_kind::cauchy:
      return -log_mass - std::log(1.0 + 0.5 * y * y);
    case draw_kind::mixture:
      return std::log(0.01254 / (0.5 * y * y + 1.0) + 0.379 * std::exp(-0.5 * y * y)) - log_mass;
    case draw_kind::normal:
      break;
  }
  return -0.5 * y * y - log_mass;
}

// A seed gives the formulas' draws at the generator's numbers. Where the
// quick inverse of a far tail or of the mixture errs by more than the room
// a narrow stretch leaves, the formula's point falls outside the bounds
// (37% of the draws in (6, 6.001)); the draw is then the bound it
// crossed. Every draw is inside, and every other draw is the formula's. The
// generator's table is shared, so the numbers are drawn again afterwards.
TEST_F(TruncatedProposals, DrawsAreTheFormulasPointsAtTheGeneratorsNumbers) {
  using draw_function = void (*)(double, double, const double&, const double&, long&);
  const struct {
    const char* name;
    draw_kind kind;
    draw_function draw;
    double x1, x2;
  } cases[] = {
      {"normal centre", draw_kind::normal, get_bounded_normal, -0.5, 1.5},
      {"normal right tail", draw_kind::normal, get_bounded_normal, 6.0, 9.0},
      {"normal right tail, narrow", draw_kind::normal, get_bounded_normal, 6.0, 6.001},
      {"normal left tail", draw_kind::normal, get_bounded_normal, -9.0, -6.0},
      {"normal left tail, narrow", draw_kind::normal, get_bounded_normal, -6.001, -6.0},
      {"Cauchy", draw_kind::cauchy, get_bounded_cauchy, -2.0, 30.0},
      {"mixture", draw_kind::mixture, get_bounded_mixture, -1.0, 4.0},
      {"mixture, narrow", draw_kind::mixture, get_bounded_mixture, 0.3, 0.302},
  };
  const int n = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> draws, lps;
    long seed = -23;
    for (int k = 0; k < n; ++k) {
      double y = 0.0, lp = 0.0;
      c.draw(c.x1, c.x2, y, lp, seed);
      draws.push_back(y);
      lps.push_back(lp);
    }
    seed = -23;
    for (int k = 0; k < n; ++k) {
      const formula_draw f = formula_point(c.kind, c.x1, c.x2, better_rand(seed));
      ASSERT_GE(draws[k], c.x1) << k;
      ASSERT_LE(draws[k], c.x2) << k;
      const double expected = f.point < c.x1 ? c.x1 : f.point > c.x2 ? c.x2 : f.point;
      EXPECT_EQ(draws[k], expected) << k << ": the formula's point " << f.point;
      const double lp = formula_log_density(c.kind, expected, f.log_mass);
      EXPECT_NEAR(lps[k], lp, 1e-12 * std::fmax(1.0, std::fabs(lp))) << k;
    }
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
