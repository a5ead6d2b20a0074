// Quantiles of the gamma distribution: the inverse followed by P returns p
// over the shapes and probabilities it serves, silently; the exact start at
// shape 1; its limits and the end of an iteration that does not converge;
// arguments outside its domain; and the implicit derivatives of the variable
// form against differences and against 1/P_x.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

prevariable at(V v, int k) { return v(v.indexmin() + k); }

const double shapes[] = {0.05, 0.06, 0.1, 0.3, 0.5, 0.9, 1.0, 1.01, 2.0, 3.7, 10.7, 30.0, 100.0, 250.0};
const double probabilities[] = {1e-8, 1e-6, 3.6e-6, 1e-3, 0.05, 0.3, 0.5, 0.7, 0.95, 0.999, 1 - 1e-6, 1 - 1e-8};

const char* const not_converged = "Error in inv_cumd_gamma maximum number of interations exceeded for values\n";

}  // namespace

TEST(InvCumdGamma, PReturnsTheProbabilityOverItsRange) {
  for (double a : shapes) {
    for (double p : probabilities) {
      testing::internal::CaptureStderr();
      const double x = inv_cumd_gamma(p, a);
      // Newton's last step in log x is at most 1e-12, far inside the 1e-9
      // to which P itself is summed: the inverse undoes P to rounding.
      EXPECT_NEAR(gammp(a, x), p, 1e-9 * std::fmin(p, 1 - p)) << "a = " << a << ", p = " << p;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a = " << a << ", p = " << p;
    }
  }
}

TEST(InvCumdGamma, ShapeOneStartsAtTheExponentialQuantile) {
  for (double p : {1e-6, 0.2, 0.5, 0.99}) {
    EXPECT_EQ(get_initial_u(1.0, p), std::log(-std::log(1.0 - p))) << p;
    // The six-term log Gamma(1) is -3.4e-11, so P(1, x) is 1 - e^-x to that.
    const double exact = -std::log1p(-p);
    EXPECT_NEAR(inv_cumd_gamma(p, 1.0), exact, 1e-10 * exact) << p;
  }
}

// The far left tail of a shape of at least 1: the Cornish-Fisher x0 falls
// below 0.15 (a + 1), and the start is x0 refined by fixed-point steps. The
// first point divides by a outside its exponential, exp(x0 + c)/a, unless
// that lies above x0's own step exp((x0 + c)/a), from where the steps could
// run off to the map's upper fixed point.
TEST(InvCumdGamma, LeftTailStartRefinesTheCornishFisherPoint) {
  const struct {
    double a, p;
    bool outside_exponential;  // which first point serves
  } cases[] = {{2.0, 1e-3, true}, {3.7, 1e-8, true}, {10.7, 3.6e-6, false}};
  for (const auto& k : cases) {
    const double a = k.a;
    const double lp = std::log(k.p);
    const double t = std::sqrt(-2.0 * lp);
    const double s = -(t - (((0.213623493715853 * t + 4.28342155967104) * t + 11.6616720288968) * t +
                            3.31125922108741) /
                               ((((0.03611708101884203 * t + 1.27364489782223) * t + 6.40691597760039) * t +
                                 6.61053765625462) * t + 1.0));
    const double ra = std::sqrt(a);
    const double x0 = a + s * ra + (s * s - 1.0) / 3.0 + (std::pow(s, 3) - 7.0 * s) / (36.0 * ra) +
                      (3.0 * std::pow(s, 4) + 7.0 * s * s - 16.0) / (-810.0 * a) +
                      (9.0 * std::pow(s, 5) + 256.0 * std::pow(s, 3) - 433.0 * s) / (38880.0 * a * ra);
    ASSERT_LE(x0, 0.15 * (a + 1.0)) << a;
    const double c = gammln(a + 1.0) + lp;
    const double a2 = (a + 1.0) * (a + 2.0);
    const double outside = std::exp(x0 + c) / a;
    const double inside = std::exp((x0 + c) / a);
    ASSERT_EQ(outside <= inside, k.outside_exponential) << a;
    const double x1 = std::fmin(outside, inside);
    const double x2 = std::exp((c + x1 - std::log(1.0 + x1 / (a + 1.0))) / a);
    const double x3 = std::exp((c + x2 - std::log(1.0 + x2 / (a + 1.0) + x2 * x2 / a2)) / a);
    const double x4 = std::exp(
        (c + x3 - std::log(1.0 + x3 / (a + 1.0) + x3 * x3 / a2 + std::pow(x3, 3) / ((a + 3.0) * a2))) / a);
    ASSERT_GE(x4, 0.002 * (a + 1.0)) << a;
    const double log_s = std::log(Sn(x4, a));
    const double f = std::exp((c + x4 - log_s) / a);
    const double x5 = f * (1.0 - (a * std::log(f) - f - c + log_s) / (a - f));
    EXPECT_NEAR(get_initial_u(a, k.p), std::log(x5) - std::log(a), 1e-14) << a;
  }
}

TEST(InvCumdGamma, ShapeBelowItsLimitEndsTheRun) {
  EXPECT_TRUE(std::isfinite(inv_cumd_gamma(0.5, 0.05)));
  EXPECT_FATAL(inv_cumd_gamma(0.5, 0.0499), 1, "a musdt be > 0.1\n");
  gradient_structure engine;
  dvariable p = 0.5;
  dvariable a = 0.0499;
  EXPECT_FATAL(inv_cumd_gamma(p, a), 1, "a musdt be > 0.1\n");
}

TEST(InvCumdGamma, SnSumsItsTermsUntilOneFallsBelowItsLimit) {
  // x/(a+1), x/((a+1)(a+2)), ...: at x = 0.5, a = 1 the sixth term, 0.5/7!, is
  // below 1e-4 and is left out.
  EXPECT_DOUBLE_EQ(Sn(0.5, 1.0), 1.0 + 0.5 / 2 + 0.5 / 6 + 0.5 / 24 + 0.5 / 120 + 0.5 / 720);
  EXPECT_EQ(Sn(1e-5, 3.0), 1.0);
  EXPECT_FATAL(Sn(1e80, 1.0), 1, "convergence error\n");
}

TEST(InvCumdGamma, IterationThatDoesNotConvergeEndsWithAMessageAndTheLastValue) {
  // With p subnormal, P's series underflows and Newton keeps stepping:
  // after 1000 steps the iteration ends, its x near the true quantile, 0.
  testing::internal::CaptureStderr();
  const double x = inv_cumd_gamma(1e-310, 0.5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), not_converged);
  EXPECT_NE(err.find("  x = 1e-310  a =  0.5  h =  "), std::string::npos) << err;
  EXPECT_GE(x, 0.0);
  EXPECT_LT(x, 1e-300);
}

TEST(InvCumdGamma, ArgumentsOutsideItsDomainGiveAMessageAndNaNOrEndTheRun) {
  struct Case {
    double p, a;
  };
  // The iteration's steps are not numbers: it stops at once, saying so.
  for (const Case& c : {Case{-0.1, 0.5}, Case{0.0, 0.5}, Case{1.0, 0.5}, Case{1.0, 3.0}, Case{1.1, 3.0},
                        Case{0.5, std::nan("")}}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(std::isnan(inv_cumd_gamma(c.p, c.a))) << c.p << " " << c.a;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(not_converged), std::string::npos) << c.p << " " << c.a;
  }
  // The starting value's own steps stop the run: for a < 1 when
  // log((1 - p) Gamma(a)) is not a number, for a >= 1 when the left-tail
  // series of a NaN does not end.
  EXPECT_FATAL(inv_cumd_gamma(1.1, 0.5), 1, "this can't happen\n");
  EXPECT_FATAL(inv_cumd_gamma(std::nan(""), 0.5), 1, "this can't happen\n");
  EXPECT_FATAL(inv_cumd_gamma(-0.1, 3.0), 1, "convergence error\n");
  EXPECT_FATAL(inv_cumd_gamma(0.0, 3.0), 1, "convergence error\n");
  EXPECT_FATAL(inv_cumd_gamma(std::nan(""), 3.0), 1, "convergence error\n");
}

TEST(InvCumdGammaVariable, ValueIsTheConstantFormsAndSlopesTheImplicitDerivatives) {
  gradient_structure engine;
  const recorded_function inverse = [](V v) { return inv_cumd_gamma(at(v, 0), at(v, 1)); };
  // Differences need room on both sides of p and above the smallest shape.
  // Not at whole shapes: there the double form's continued fraction stops
  // after a number of terms that changes with a (at a = 1 after one), so its
  // differences in a carry the 1e-9 of the truncation over the step.
  for (double a : {0.06, 0.3, 1.3, 2.5, 10.7, 100.5, 250.0}) {
    for (double p : {0.01, 0.2, 0.5, 0.9, 0.99}) {
      dvariable vp = p;
      dvariable va = a;
      EXPECT_EQ(value(inv_cumd_gamma(vp, va)), inv_cumd_gamma(p, a)) << p << " " << a;
      expect_gradient_agrees("inv_cumd_gamma", inverse, make_point(1, {p, a}), {}, 1e-6);
    }
  }
  // dx/dp = 1/P_x = Gamma(a) x^(1-a) e^x, in the tails too.
  for (double a : {0.05, 0.5, 3.7, 250.0}) {
    for (double p : {1e-8, 1e-3, 0.5, 1 - 1e-8}) {
      const double x = inv_cumd_gamma(p, a);
      const double dxdp = std::exp(std::lgamma(a) + (1 - a) * std::log(x) + x);
      EXPECT_NEAR(recorded_gradient(inverse, make_point(0, {p, a}))(0), dxdp, 1e-8 * dxdp) << p << " " << a;
    }
  }
}
