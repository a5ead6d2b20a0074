// The incomplete beta function: known values of I_x(a, b) and its identities,
// the warnings that let it go on, and the derivatives of its variable and
// first-derivative forms against multiple-precision partials and central
// differences.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

struct Known {
  double a, b, x, value;
};
// I_x(a, b) to 17 digits, from a multiple-precision evaluation; both branches
// of the fraction, small and large shapes.
const Known known[] = {
    {2.0, 3.0, 0.4, 0.5248},
    {0.5, 0.5, 0.3, 0.36901011956554538},
    {10.0, 20.0, 0.25, 0.16630494959787945},
    {0.1, 5.0, 0.02, 0.82135099213643813},
    {5.0, 0.1, 0.999, 0.38710164062500546},
    {100.0, 100.0, 0.52, 0.71403284718774113},
    {1.5, 250.0, 0.004, 0.4288402475169362},
    {30.0, 0.5, 0.9, 0.01228244849985276},
};

// The continued fraction stops at a relative change of 1e-9 and the constant
// log-gamma is good to about 1e-10.
const double betai_accuracy = 2e-9;

struct Partials {
  double a, b, x;
  std::vector<double> gradient;  // in a, b and x (the last is the beta density)
};
// Partials of I_x(a, b) from a multiple-precision evaluation.
const Partials partials[] = {
    {2.0, 3.0, 0.4, {-0.240869376087557, 0.156344336413599, 1.728}},
    {0.5, 0.5, 0.3, {-0.642811481157284, 0.468744583915505, 0.694609118042857}},
    {10.0, 20.0, 0.25, {-0.0716116773026857, 0.0291110434632746, 3.2307641016117}},
    {0.1, 5.0, 0.02, {-1.66386388257877, 0.0165310003801907, 3.81525522162905}},
    {5.0, 0.1, 0.95, {-0.0157424489016971, 1.07380597776411, 1.47695650519444}},
    {100.0, 100.0, 0.52, {-0.0236167517774906, 0.0245801396434968, 9.61755890604785}},
    {1.5, 250.0, 0.004, {-0.373904109854753, 0.00166125846079203, 104.140800086906}},
    {30.0, 0.5, 0.9, {-0.00146065523031069, 0.0402788272658747, 0.458362403609771}},
    {3.0, 2.0, 0.7, {-0.129545060964872, 0.246093727746724, 1.764}},
};
// With an integer second shape of the fraction the value is exact after that
// many steps while its partials in that shape still change, so a fraction
// stopped on its value alone has partials wrong by up to some 1e-3 (the forms
// of variables and of the first-derivative type run until they settle too).
// The last two rows take the fraction at 1 - x, where a is its second shape.
const Partials integer_shape_partials[] = {
    {2.5, 1.0, 0.5, {-0.122532267933568, 0.216639068260802, 0.883883476483184}},
    {1.5, 1.0, 0.55, {-0.24385228232935, 0.349520173601988, 1.11242977306435}},
    {3.5, 2.0, 0.5, {-0.124287694584497, 0.171598031866272, 1.39211647546102}},
    {10.0, 3.0, 0.73, {-0.0597719166987381, 0.186615201197431, 2.8325475228816}},
    {2.0, 1.5, 0.6, {-0.199641527451336, 0.288640660478914, 1.42302494707577}},
    {1.0, 0.5, 0.7, {-0.275580403892442, 0.659443063552069, 0.912870929175277}},
};

std::vector<Partials> all_partials() {
  std::vector<Partials> cases(std::begin(partials), std::end(partials));
  cases.insert(cases.end(), std::begin(integer_shape_partials), std::end(integer_shape_partials));
  return cases;
}

}  // namespace

TEST(Betai, MatchesKnownValues) {
  for (const Known& k : known) {
    EXPECT_NEAR(betai(k.a, k.b, k.x, 100), k.value, betai_accuracy) << k.a << " " << k.b;
  }
}

TEST(Betai, SatisfiesItsSymmetryAndUniformIdentities) {
  for (const Known& k : known) {
    for (double x : {0.001, 0.2, k.x, 0.5, 0.93}) {
      EXPECT_NEAR(betai(k.a, k.b, x, 100) + betai(k.b, k.a, 1.0 - x, 100), 1.0, betai_accuracy)
          << k.a << " " << k.b << " " << x;
    }
  }
  for (double x : {1e-9, 0.01, 0.37, 0.5, 0.999})
    EXPECT_NEAR(betai(1.0, 1.0, x, 100), x, 1e-9) << x;
}

TEST(Betai, IsExactlyZeroAndOneAtTheEnds) {
  for (const Known& k : known) {
    EXPECT_EQ(betai(k.a, k.b, 0.0, 100), 0.0);
    EXPECT_EQ(betai(k.a, k.b, 1.0, 100), 1.0);
  }
}

TEST(Betai, WarnsOfAnXOutsideTheUnitIntervalAndGivesNaN) {
  for (double x : {-0.1, 1.5}) {
    testing::internal::CaptureStderr();
    const double v = betai(2.0, 3.0, x, 100);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::isnan(v)) << x;
    EXPECT_EQ(err.rfind("Bad x in routine betai\n", 0), 0u) << err;
  }
  // NaN meets no test: the fraction runs to its limit, says so and gives NaN.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(betai(2.0, 3.0, std::nan(""), 100)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "a or b too big, or MAXIT too small in betacf\n");
}

TEST(Betacf, WarnsWhenTheStepLimitIsReachedAndReturnsTheCurrentValue) {
  testing::internal::CaptureStderr();
  const double short_run = betacf(50.0, 50.0, 0.45, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "a or b too big, or MAXIT too small in betacf\n");
  const double full = betacf(50.0, 50.0, 0.45, 200);
  EXPECT_NE(short_run, full);
  EXPECT_GT(std::fabs(short_run - full), 1e-6 * full);
}

TEST(BetaiVariable, ValuesMatchTheConstantFormAndGradientsAgree) {
  gradient_structure engine;
  const recorded_function f = [](V v) {
    return betai(v(v.indexmin()), v(v.indexmin() + 1), v(v.indexmin() + 2), 100);
  };
  for (const Partials& p : all_partials()) {
    for (int lb : {1, 0}) {
      const dvector at = make_point(lb, {p.a, p.b, p.x});
      EXPECT_NEAR(unrecorded_value(f, at), betai(p.a, p.b, p.x, 100), betai_accuracy);
      expect_gradient_agrees("betai", f, at, p.gradient);
    }
  }
}

TEST(BetacfVariable, WithOneStepWarnsAndGivesThatStepsValueAndPartials) {
  gradient_structure engine;
  const recorded_function f = [](V v) { return betacf(v(1), v(2), v(3), 1); };
  const dvector at = make_point(1, {2.5, 4.0, 0.3});
  testing::internal::CaptureStderr();
  const double h1 = unrecorded_value(f, at);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "a or b too big, or MAXIT too small in cumulative beta function routine\n");
  testing::internal::CaptureStderr();
  EXPECT_DOUBLE_EQ(h1, betacf(2.5, 4.0, 0.3, 1));
  expect_gradient_agrees("betacf, one step", f, at);
  testing::internal::GetCapturedStderr();
}

TEST(Beta, IsTheBetaFunctionWithItsGradient) {
  gradient_structure engine;
  const recorded_function f = [](V v) { return beta(v(1), v(2)); };
  EXPECT_NEAR(unrecorded_value(f, make_point(1, {2.0, 3.0})), 1.0 / 12.0, 1e-14);
  for (double a : {0.3, 1.0, 4.5}) {
    for (double b : {0.7, 2.0, 30.0}) {
      const dvector at = make_point(1, {a, b});
      EXPECT_NEAR(unrecorded_value(f, at),
                  std::exp(std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b)),
                  1e-13 * unrecorded_value(f, at));
      expect_gradient_agrees("beta", f, at);
    }
  }
}

TEST(GammlnPartials, MatchesLogGammaAndDigammaOnBothSidesOfTheReflection) {
  gradient_structure engine;
  struct Point {
    double z, value, slope;
  };
  // Values and digamma slopes of log Gamma.
  const Point points[] = {{1.0, 0.0, -0.57721566490153286},
                          {2.0, 0.0, 0.42278433509846714},
                          {10.0, 12.801827480081469, 2.2517525890667211},
                          {0.25, 1.2880225246980774, -4.2274535333762654},
                          {0.5, 0.57236494292470008, -1.9635100260214235}};
  for (const Point& p : points) {
    dvariable u(p.z), w(1.0);
    const init_df1_two_variable zu(u);
    const init_df1_two_variable zw(w);
    // z in the first role, then z + w so that the slope lands in both.
    const df1_two_variable g = gammln(zu);
    EXPECT_NEAR(g.value(), p.value, 1e-14) << p.z;
    EXPECT_NEAR(g.partial_first(), p.slope, 1e-12) << p.z;
    EXPECT_EQ(g.partial_second(), 0.0);
    const df1_two_variable both = gammln(zu + zw - 1.0);
    EXPECT_NEAR(both.partial_first(), p.slope, 1e-12) << p.z;
    EXPECT_NEAR(both.partial_second(), p.slope, 1e-12) << p.z;
  }
  dvariable z(1.0), unused(0.0);
  const init_df1_two_variable zz(z);
  EXPECT_NEAR(gammlnguts(zz).value(), 0.0, 1e-15);
}

TEST(BetaiPartials, AreThoseOfTheFunctionInBothShapes) {
  gradient_structure engine;
  for (const Partials& p : all_partials()) {
    dvariable a(p.a), b(p.b);
    const init_df1_two_variable sa(a);
    const init_df1_two_variable sb(b);
    const df1_two_variable i = betai(sa, sb, p.x, 0);
    EXPECT_NEAR(i.value(), betai(p.a, p.b, p.x, 100), betai_accuracy);
    // The fraction stops at a change of 1e-8 in its value and partials;
    // the partials, which converge more slowly, are then good to some 1e-6.
    EXPECT_NEAR(i.partial_first(), p.gradient[0], 1e-5 * std::fabs(p.gradient[0])) << p.a;
    EXPECT_NEAR(i.partial_second(), p.gradient[1], 1e-5 * std::fabs(p.gradient[1])) << p.b;
  }
}

TEST(BetaiPartialsDeathTest, AFractionThatDoesNotConvergeInItsStepsIsFatal) {
  gradient_structure engine;
  dvariable a(1e6), b(1e6);
  const init_df1_two_variable sa(a);
  const init_df1_two_variable sb(b);
  EXPECT_FATAL(betai(sa, sb, 0.4999, 0), 1, "num interations exceeded \n");
}
