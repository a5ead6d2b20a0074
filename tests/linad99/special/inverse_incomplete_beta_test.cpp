// The inverse of the renormalised beta distribution function: it solves
// (I_x - I_eps)/(I_(1-eps) - I_eps) = y from the far tails to the centre,
// stays inside [eps, 1 - eps], refuses what is no probability or shape, and
// its variable form records the implicit derivatives of the solved identity.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

// The identity the inverse solves, written through betai.
double renormalised(double a, double b, double x, double eps) {
  const double lower = betai(a, b, eps, 100);
  return (betai(a, b, x, 100) - lower) / (betai(a, b, 1.0 - eps, 100) - lower);
}

const double shapes[] = {0.5, 1.0, 2.0, 5.0, 20.0, 100.0, 250.0};
const double probabilities[] = {1e-8, 1e-6, 1e-3, 0.1, 0.5, 0.9, 0.999, 1 - 1e-6, 1 - 1e-8};

// The Newton iteration aims at a residual of 1e-12; where the doubles next to
// x are further apart than that in probability, the forward function's own
// resolution decides, which stays well inside this.
const double residual_accuracy = 1e-10;

}  // namespace

TEST(InvCumdBetaStable, SolvesTheRenormalisedIdentityFromTailToTail) {
  for (double eps : {1e-7, 0.0}) {
    for (double a : shapes) {
      for (double b : shapes) {
        for (double y : probabilities) {
          // Without a margin the quantile of 1 - 1e-6 for a second shape of
          // 1/2 lies some 1e-12 below 1, and that of 1 - 1e-8 closer than
          // the doubles next to 1: no x represents them.
          if (eps == 0.0 && y > 0.999) continue;
          const double x = inv_cumd_beta_stable(a, b, y, eps);
          EXPECT_NEAR(renormalised(a, b, x, eps), y, residual_accuracy)
              << "a " << a << " b " << b << " y " << y << " eps " << eps;
          EXPECT_GE(x, eps);
          EXPECT_LE(x, 1.0 - eps);
        }
      }
    }
  }
}

TEST(InvCumdBetaStable, ProbabilitiesZeroAndOneGiveTheEndsOfTheInterval) {
  const double eps = 1e-7;
  for (double a : {0.5, 2.0, 30.0}) {
    for (double b : {0.5, 2.0, 30.0}) {
      const double lo = inv_cumd_beta_stable(a, b, 0.0, eps);
      const double hi = inv_cumd_beta_stable(a, b, 1.0, eps);
      EXPECT_NEAR(renormalised(a, b, lo, eps), 0.0, residual_accuracy) << a << " " << b;
      EXPECT_NEAR(renormalised(a, b, hi, eps), 1.0, residual_accuracy) << a << " " << b;
      EXPECT_GE(lo, eps);
      EXPECT_LE(hi, 1.0 - eps);
    }
  }
}

TEST(InvCumdBetaStable, ReportsAResidualItCannotReduce) {
  // With a second shape of 0.05 the probability moves by some 1e-8 between
  // neighbouring doubles close to 1 - 1e-10.
  testing::internal::CaptureStderr();
  const double x = inv_cumd_beta_stable(0.5, 0.05, 0.999, 1e-10);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("inv_cumd_beta_stable: no convergence, residual ", 0), 0u) << err;
  EXPECT_NEAR(renormalised(0.5, 0.05, x, 1e-10), 0.999, 1e-7);
}

TEST(InvCumdBetaStableDeathTest, NoProbabilityShapeOrMarginIsFatal) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a, b, y, eps;
  };
  const Case cases[] = {{2.0, 3.0, -0.1, 1e-7}, {2.0, 3.0, 1.1, 1e-7},  {2.0, 3.0, nan, 1e-7},
                        {0.0, 3.0, 0.5, 1e-7},  {2.0, -1.0, 0.5, 1e-7}, {nan, 3.0, 0.5, 1e-7},
                        {2.0, nan, 0.5, 1e-7},  {2.0, 3.0, 0.5, 0.5},   {2.0, 3.0, 0.5, -1e-7},
                        {2.0, 3.0, 0.5, nan}};
  for (const Case& c : cases) {
    EXPECT_FATAL(inv_cumd_beta_stable(c.a, c.b, c.y, c.eps), 1, "Illegal value in inv_cumd_beta\n")
        << c.a << " " << c.b << " " << c.y << " " << c.eps;
  }
}

TEST(InvCumdBetaStableVariable, RecordsTheImplicitPartialsInBothShapesAndTheProbability) {
  gradient_structure engine;
  const double eps = 1e-7;
  const recorded_function f = [eps](V v) {
    return inv_cumd_beta_stable(v(v.indexmin()), v(v.indexmin() + 1), v(v.indexmin() + 2), eps);
  };
  struct Point {
    double a, b, y;
  };
  const Point points[] = {{2.0, 3.0, 0.4},  {0.5, 0.5, 0.05},  {10.0, 0.5, 0.9},
                          {0.7, 4.0, 0.01}, {30.0, 30.0, 0.3}, {3.0, 1.5, 0.98}};
  for (const Point& p : points) {
    for (int lb : {1, 0}) {
      const dvector at = make_point(lb, {p.a, p.b, p.y});
      EXPECT_EQ(unrecorded_value(f, at), inv_cumd_beta_stable(p.a, p.b, p.y, eps));
      expect_gradient_agrees("inv_cumd_beta_stable", f, at);
    }
    // dx/dy: one over the renormalised density.
    const double x = inv_cumd_beta_stable(p.a, p.b, p.y, eps);
    const double beta_ab = std::exp(std::lgamma(p.a) + std::lgamma(p.b) - std::lgamma(p.a + p.b));
    const double w = (betai(p.a, p.b, 1.0 - eps, 100) - betai(p.a, p.b, eps, 100)) * beta_ab /
                     (std::pow(x, p.a - 1.0) * std::pow(1.0 - x, p.b - 1.0));
    const recorded_function in_y = [&p, eps](V v) {
      dvariable a(p.a), b(p.b);
      return inv_cumd_beta_stable(a, b, v(1), eps);
    };
    expect_gradient_agrees("inv_cumd_beta_stable in y", in_y, make_point(1, {p.y}), {w}, 1e-8);
  }
}
