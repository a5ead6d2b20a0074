// Smooth floors, bounded exponentials and smoothed steps: the recorded forms
// give the gradients of their formulas and of central differences on every
// branch, take the values of the forms on doubles, and the forms on doubles
// give the values their definitions state.
#include <fvar.hpp>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;
using point = std::vector<double>;

prevariable first(V v) { return v(v.indexmin()); }
prevariable second(V v) { return v(v.indexmin() + 1); }

struct PenaltyCase {
  const char* name;
  recorded_function f;
  std::vector<point> points;
  // The gradient by formula at a point, in the order of the point's values.
  std::function<point(const point&)> gradient;
};

constexpr double eps = 0.8;

// posfun's value and penalty slopes in x (eps = 0.8).
double posfun_slope(double x) { return x >= eps ? 1.0 : 1 / std::pow(2 - x / eps, 2); }
// Derivative of the penalty 0.01 * (x - eps)^2, which applies below eps only. At x = 0.3 it is
// 0.02 * -0.5 = -0.01, and it reaches 0 at eps, so the branches join.
double posfun_pen_slope(double x) { return x >= eps ? 0.0 : 0.02 * (x - eps); }

// The slopes of posfun2's value and penalty in x (eps = 0.8), through
// t = (eps - x)/eps.
double posfun2_slope(double x) {
  if (x >= eps) return 1.0;
  // Below eps the value is eps / d. Since t falls by 1/eps per unit of x, the eps cancels and the
  // slope is d's derivative over d squared: 1 at t = 0, 6/16 at t = 1.
  const double t = (eps - x) / eps, d = 1 + t + t * t + t * t * t;
  return (1 + 2 * t + 3 * t * t) / (d * d);
}
double posfun2_pen_slope(double x) {
  if (x >= eps) return 0.0;
  const double t = (eps - x) / eps;
  // Derivative of 0.01 * t^9; the minus sign comes from t falling as x rises.
  return -0.09 * std::pow(t, 8) / eps;
}

// The slope of mfexp with bound b.
double mfexp_slope(double x, double b) {
  // With u = x - b the value is exp(b) * (1 + 2u) / (1 + u), whose slope starts at exp(b) for u =
  // 0 and so continues the exponential's.
  if (x > b) return std::exp(b) / std::pow(1 + x - b, 2);
  // Here u = -x - b and the value is exp(-b) * (1 + u) / (1 + 2u). For x = -3 and b = 2, u is 1
  // and the slope is exp(-2) / 9.
  if (x < -b) return std::exp(-b) / std::pow(1 + 2 * (-x - b), 2);
  return std::exp(x);
}

// The smooth step's polynomial and its slope.
double rise_slope(double t) { return 72 * t * t - 256 * t * t * t + 240 * t * t * t * t; }
double step_slope(double x) {
  // trunc rounds towards zero, so a negative x gives a negative a and takes the first branch. For
  // 2.7, a is 0.7 and the slope is that of the rise at 0.3.
  const double a = x - std::trunc(x);
  return a <= 0.5 ? rise_slope(a) : rise_slope(1 - a);
}

double sfabs_slope(double x) {
  if (std::fabs(x) > 0.001) return x < 0 ? -1.0 : 1.0;
  // Derivative of 2000 * u^2 - 1e6 * u^3 with u = |x|. At u = 0.001 it is 4 - 3 = 1, meeting the
  // straight part.
  return x >= 0 ? 4000 * x - 3e6 * x * x : 4000 * x + 3e6 * x * x;
}

std::vector<PenaltyCase> penalty_cases() {
  return {
      {"posfun(x, eps, pen) + 3 pen, pen a dvariable",
       [](V v) {
         dvariable pen = 0.0;
         dvariable r = posfun(dvariable(first(v)), eps, pen);
         // The penalty joins the result with a weight so that its slope is tested too: at x = 0.3
         // it contributes 3 * -0.01 = -0.03.
         return dvariable(r + 3.0 * pen);
       },
       {{0.3}, {-2.0}, {1.5}},
       [](const point& p) { return point{posfun_slope(p[0]) + 3 * posfun_pen_slope(p[0])}; }},
      // The penalty accumulates into the second independent variable itself.
      {"posfun(x, eps, y) + 2 y, y an element",
       [](V v) {
         prevariable pen = second(v);
         dvariable r = posfun(dvariable(first(v)), eps, pen);
         return dvariable(r + 2.0 * pen);
       },
       {{0.3, 1.7}, {1.5, -0.4}},
       [](const point& p) {
         // The slope in y is 2 at both points, because adding a penalty to y leaves the slope in
         // its starting value at 1.
         return point{posfun_slope(p[0]) + 2 * posfun_pen_slope(p[0]), 2.0};
       }},
      {"posfun2(x, eps, pen) + 3 pen",
       [](V v) {
         dvariable pen = 0.0;
         dvariable r = posfun2(dvariable(first(v)), eps, pen);
         return dvariable(r + 3.0 * pen);
       },
       {{0.3}, {-1.0}, {1.2}},
       [](const point& p) { return point{posfun2_slope(p[0]) + 3 * posfun2_pen_slope(p[0])}; }},
      {"dfposfun(x, eps)", [](V v) { return dfposfun(first(v), eps); }, {{0.3}, {-1.0}, {1.2}},
       [](const point& p) {
         // dfposfun is itself the slope 1 / d^2 of posfun, so this is a second derivative. It
         // jumps from 2 / eps = 2.5 to 0 at eps, so the points stay clear of 0.8.
         const double d = 2 - p[0] / eps;
         return point{p[0] >= eps ? 0.0 : 2 / (eps * d * d * d)};
       }},
      {"mfexp(x) inside and above 60", [](V v) { return mfexp(first(v)); },
       {{0.3}, {59.5}, {70.0}, {200.0}},
       [](const point& p) { return point{mfexp_slope(p[0], 60)}; }},
      // Scaled by exp(60) so that the tolerances see the slope.
      {"exp(60) mfexp(x) below -60",
       [](V v) { return dvariable(std::exp(60.0) * mfexp(first(v))); },
       {{-59.5}, {-70.0}, {-200.0}},
       [](const point& p) { return point{std::exp(60.0) * mfexp_slope(p[0], 60)}; }},
      {"mfexp(x, 2)", [](V v) { return mfexp(first(v), 2.0); },
       {{-3.0}, {-1.5}, {0.5}, {1.9}, {2.5}, {7.0}},
       [](const point& p) { return point{mfexp_slope(p[0], 2)}; }},
      {"sfabs(x) beyond 0.001", [](V v) { return dvariable(sfabs(first(v))); },
       {{-0.3}, {0.002}, {-5.0}},
       [](const point& p) { return point{sfabs_slope(p[0])}; }},
      // Of x/1000, so that the differences' step resolves the cubic near 0.
      {"sfabs(x/1000) within 0.001", [](V v) { return dvariable(sfabs(first(v) / 1000.0)); },
       {{0.5}, {-0.5}, {0.9}, {-0.2}, {0.0}},
       [](const point& p) { return point{sfabs_slope(p[0] / 1000) / 1000}; }},
      {"torvs_kludge1(x)", [](V v) { return dvariable(torvs_kludge1(first(v))); },
       {{2.25}, {2.7}, {0.5}, {-0.25}, {-0.8}},
       [](const point& p) { return point{step_slope(p[0])}; }},
      {"avg(x, y)", [](V v) { return avg(first(v), second(v)); }, {{1.5, -4.0}},
       [](const point&) { return point{0.5, 0.5}; }},
  };
}

// Needs at least one recorded operation, and shows only the newest.
const grad_stack_entry& last_entry() { return gradient_structure::GRAD_STACK1->ptr[-1]; }

}  // namespace

TEST(SmoothPenaltyGradients, EveryFormAgreesWithFormulaAndDifferences) {
  gradient_structure engine;
  for (int lb : {0, 3}) {
    for (const PenaltyCase& c : penalty_cases()) {
      for (const point& p : c.points) {
        expect_gradient_agrees(c.name, c.f, make_point(lb, p), c.gradient(p), 1e-12);
      }
    }
  }
}

TEST(PositiveFloor, ValuesAndPenaltiesOnDoubles) {
  // A start of 1 shows that penalties are added, not assigned: 0.01 * 0.5^2 gives 1.0025, and the
  // later call at 0 adds 0.01. Calls at or above eps add nothing.
  double pen = 1.0;
  EXPECT_DOUBLE_EQ(posfun(0.5, 1.0, pen), 1 / 1.5);
  EXPECT_DOUBLE_EQ(pen, 1.0025);
  EXPECT_EQ(posfun(2.0, 1.0, pen), 2.0);
  EXPECT_EQ(posfun(1.0, 1.0, pen), 1.0);
  EXPECT_DOUBLE_EQ(pen, 1.0025);
  EXPECT_EQ(posfun(0.0, 1.0, pen), 0.5);
  EXPECT_DOUBLE_EQ(pen, 1.0125);
  const double far_below = posfun(-1e12, 1.0, pen);
  EXPECT_GT(far_below, 0.0);
  EXPECT_LT(far_below, 1.1e-12) << "falls towards 0, staying positive";

  pen = 0.0;
  // At x = 0 and eps = 1, t is 1, so the value is 1/4 and the penalty 0.01.
  EXPECT_EQ(posfun2(0.0, 1.0, pen), 0.25);
  EXPECT_DOUBLE_EQ(pen, 0.01);
  EXPECT_EQ(posfun2(3.0, 1.0, pen), 3.0);
  EXPECT_DOUBLE_EQ(pen, 0.01);

  EXPECT_DOUBLE_EQ(dfposfun(0.5, 1.0), 1 / (1.5 * 1.5));
  EXPECT_EQ(dfposfun(1.0, 1.0), 1.0);
  // dfposfun1 gives the penalty's slope: 0.02 * (0.5 - 1) = -0.01.
  EXPECT_DOUBLE_EQ(dfposfun1(0.5, 1.0), -0.01);
  EXPECT_EQ(dfposfun1(1.0, 1.0), 0.0);
}

TEST(PositiveFloor, VariableFormsTakeTheValuesOfTheDoubleForms) {
  gradient_structure engine;
  // 0.79 and 0.8 lie on either side of the join, where the two forms must choose the same branch.
  for (double x : {-3.0, 0.3, 0.79, 0.8, 2.0}) {
    double pen = 0.5, pen2 = 0.5;
    dvariable vpen = 0.5, vpen2 = 0.5;
    EXPECT_DOUBLE_EQ(value(posfun(dvariable(x), eps, vpen)), posfun(x, eps, pen)) << x;
    EXPECT_DOUBLE_EQ(value(vpen), pen) << x;
    EXPECT_DOUBLE_EQ(value(posfun2(dvariable(x), eps, vpen2)), posfun2(x, eps, pen2)) << x;
    // The recorded quotient multiplies by 1/eps, and r^9 magnifies the last bit.
    EXPECT_NEAR(value(vpen2), pen2, 1e-13 * pen2) << x;
    dvariable vx = x;
    EXPECT_DOUBLE_EQ(value(dfposfun(vx, eps)), dfposfun(x, eps)) << x;
  }
}

TEST(BoundedExponential, ValuesOnBothSidesOfTheBound) {
  // Ten beyond the bound, the factor is (1 + 20) / (1 + 10) = 21/11, and its reciprocal on the
  // negative side. At the bound itself the plain exponential is expected exactly.
  EXPECT_DOUBLE_EQ(mfexp(70.0), std::exp(60.0) * 21 / 11);
  EXPECT_DOUBLE_EQ(mfexp(-70.0), std::exp(-60.0) * 11 / 21);
  EXPECT_EQ(mfexp(60.0), std::exp(60.0));
  EXPECT_EQ(mfexp(-60.0), std::exp(-60.0));
  EXPECT_EQ(mfexp(5.0, 5.0), std::exp(5.0));
  EXPECT_EQ(mfexp(-5.0, 5.0), std::exp(-5.0));
  // Far out the factor tends to 2 above and 1/2 below, so the result stays between exp(-b) / 2 and
  // 2 * exp(b).
  EXPECT_NEAR(mfexp(1e15, 5.0) / std::exp(5.0), 2.0, 1e-12);
  EXPECT_NEAR(mfexp(-1e15, 5.0) / std::exp(-5.0), 0.5, 1e-12);
  EXPECT_TRUE(std::isnan(mfexp(NAN)));

  gradient_structure engine;
  // Under the bound of 5 all of these but 0.5 fall outside, so one list exercises both tails for
  // both bounds.
  for (double x : {-70.0, -60.0, 0.5, 60.0, 70.0}) {
    dvariable vx = x;
    EXPECT_DOUBLE_EQ(value(mfexp(vx)), mfexp(x)) << x;
    EXPECT_DOUBLE_EQ(value(mfexp(vx, 5.0)), mfexp(x, 5.0)) << x;
  }
}

TEST(SmoothedAbsoluteValue, ValuesNearAndAwayFromZero) {
  EXPECT_EQ(sfabs(0.0), 0.0);
  // The factor 1500 is 2000 - 1e6 * 0.0005.
  EXPECT_DOUBLE_EQ(sfabs(0.0005), 0.0005 * 0.0005 * 1500);
  EXPECT_DOUBLE_EQ(sfabs(-0.0005), 0.0005 * 0.0005 * 1500);
  EXPECT_DOUBLE_EQ(sfabs(0.001), 0.001);
  EXPECT_DOUBLE_EQ(sfabs(-0.001), 0.001);
  EXPECT_EQ(sfabs(-2.5), 2.5);

  // The vector form keeps the range 3..5 of its argument, and an empty vector gives an empty one.
  const dvector v = make_point(3, {-2.0, 0.0005, 0.0});
  const dvector s = sfabs(v);
  ASSERT_EQ(s.indexmin(), 3);
  ASSERT_EQ(s.indexmax(), 5);
  EXPECT_EQ(s(3), 2.0);
  EXPECT_EQ(s(4), sfabs(0.0005));
  EXPECT_EQ(s(5), 0.0);
  EXPECT_EQ(sfabs(dvector()).size(), 0);

  gradient_structure engine;
  for (double x : {-0.3, -0.0005, 0.0, 0.0007, 4.0}) {
    dvariable vx = x;
    EXPECT_EQ(value(sfabs(vx)), sfabs(x)) << x;
  }
}

TEST(SmoothStep, StatedValuesAndMultipliers) {
  gradient_structure engine;
  dvariable x = 2.25;
  // The fraction is 0.25, and 24 t^3 - 64 t^4 + 48 t^5 gives 0.375 - 0.25 + 0.046875 = 0.171875.
  // These binary fractions are exact, hence EXPECT_EQ.
  EXPECT_EQ(value(torvs_kludge1(x)), 0.171875);
  EXPECT_EQ(last_entry().mult1, 1.4375);
  EXPECT_EQ(last_entry().func, default_evaluation);
  dvariable y = -0.25;
  EXPECT_EQ(value(torvs_kludge1(y)), -0.671875) << "lower branch for negative x";
  dvariable h = 0.5, w = 3.0;
  // The two halves meet at 0.5, and a whole number has fraction 0, hence value 0.
  EXPECT_EQ(value(torvs_kludge1(h)), 0.5);
  EXPECT_EQ(value(torvs_kludge1(w)), 0.0);
}

TEST(SmallUtilities, UpickSquares) { EXPECT_EQ(upick(-3.0), 9.0); }
