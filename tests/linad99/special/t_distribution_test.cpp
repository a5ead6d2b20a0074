// The t quantile: against the t distribution function written through the
// incomplete beta function, against the closed forms for one and two degrees
// of freedom, against the renormalised identity with a margin, and with its
// recorded derivatives in the degrees of freedom and the probability.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

// F(t) = 1 - I_x(n/2, 1/2)/2 for t > 0 and I_x(n/2, 1/2)/2 below, x = n/(n + t^2).
double t_distribution(double n, double t) {
  const double half_tail = 0.5 * betai(0.5 * n, 0.5, n / (n + t * t), 100);
  return t > 0 ? 1.0 - half_tail : half_tail;
}

const double degrees[] = {1.0, 2.0, 3.5, 10.0, 30.0, 100.0, 500.0};

}  // namespace

TEST(InvCumdT, InvertsTheTDistributionFromTailToTail) {
  for (double n : degrees) {
    for (double p : {1e-8, 1e-6, 1e-3, 0.05, 0.3, 0.7, 0.95, 0.999, 1 - 1e-6, 1 - 1e-8}) {
      // The inverse's residual of 1e-12 is in the two-sided tail 2 min(p, 1 - p).
      EXPECT_NEAR(t_distribution(n, inv_cumd_t(n, p, 0.0)), p, 1e-12) << n << " " << p;
    }
  }
}

TEST(InvCumdT, MatchesTheClosedFormsForOneAndTwoDegreesOfFreedom) {
  for (double p : {0.01, 0.2, 0.45, 0.8, 0.99}) {
    const double cauchy = std::tan(M_PI * (p - 0.5));
    const double two = (2 * p - 1) / std::sqrt(2 * p * (1 - p));
    EXPECT_NEAR(inv_cumd_t(1.0, p, 0.0), cauchy, 1e-9 * std::fabs(cauchy)) << p;
    EXPECT_NEAR(inv_cumd_t(2.0, p, 0.0), two, 1e-9 * std::fabs(two)) << p;
  }
}

TEST(InvCumdT, WithAMarginSolvesTheRenormalisedIdentity) {
  const double eps = 1e-7;
  for (double n : degrees) {
    for (double p : {1e-6, 0.02, 0.4, 0.75, 0.999}) {
      const double t = inv_cumd_t(n, p, eps);
      const double y = 2 * std::fmin(p, 1 - p);
      const double lower = betai(0.5 * n, 0.5, eps, 100);
      const double q = (betai(0.5 * n, 0.5, n / (n + t * t), 100) - lower) /
                       (betai(0.5 * n, 0.5, 1 - eps, 100) - lower);
      EXPECT_NEAR(q, y, 1e-10) << n << " " << p;
      EXPECT_EQ(t < 0, p < 0.5) << n << " " << p;
    }
  }
}

TEST(InvCumdT, IsOddAboutTheMedianAndPlusZeroAtIt) {
  for (double n : {1.0, 7.0, 60.0}) {
    for (double p : {0.0625, 0.125, 0.25, 0.375}) {
      EXPECT_EQ(inv_cumd_t(n, 1 - p, 1e-7), -inv_cumd_t(n, p, 1e-7)) << n << " " << p;
    }
    // p = 1/2 takes the upper branch, y = 1, whose inverse without a margin is 1.
    const double t = inv_cumd_t(n, 0.5, 0.0);
    EXPECT_EQ(t, 0.0);
    EXPECT_FALSE(std::signbit(t));
  }
}

TEST(InvCumdTDeathTest, NoProbabilityOrDegreesOfFreedomIsFatal) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double n, p;
  };
  for (const Case& c : {Case{5.0, -0.1}, Case{5.0, 1.5}, Case{5.0, nan}, Case{0.0, 0.3},
                        Case{-3.0, 0.3}, Case{nan, 0.3}}) {
    EXPECT_FATAL(inv_cumd_t(c.n, c.p, 1e-7), 1, "Illegal value in inv_cumd_beta\n")
        << c.n << " " << c.p;
  }
}

TEST(InvCumdTVariable, ValuesMatchAndTheGradientAgreesInBothBranches) {
  gradient_structure engine;
  const double eps = 1e-7;
  const recorded_function f = [eps](V v) {
    return inv_cumd_t(v(v.indexmin()), v(v.indexmin() + 1), eps);
  };
  for (double n : {1.0, 4.5, 40.0}) {
    for (double p : {0.01, 0.3, 0.6, 0.97}) {
      for (int lb : {1, 0}) {
        const dvector at = make_point(lb, {n, p});
        EXPECT_EQ(unrecorded_value(f, at), inv_cumd_t(n, p, eps)) << n << " " << p;
        expect_gradient_agrees("inv_cumd_t", f, at);
      }
    }
  }
}
