// log Gamma and log-factorials: the six-term series of the constants and the
// nine-term series of the variables against the exact function, the known
// values and slopes of the series, the reflection below 0.5, the vector forms
// against the scalar ones, and every recorded slope against differences.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

prevariable first(V v) { return v(v.indexmin()); }

const double euler_gamma = 0.5772156649015329;

}  // namespace

TEST(Gammln, SixTermSeriesIsWithinItsErrorOfLogGamma) {
  for (double z : {0.05, 0.3, 0.9, 1.5, 3.0, 7.0, 20.0, 100.0, 1000.0, 1e5}) {
    EXPECT_NEAR(gammln(z), std::lgamma(z), 2.5e-10) << z;
  }
  // The series is not exact at 1 and 2.
  EXPECT_NEAR(gammln(1.0), -3.4e-11, 0.05e-11);
  EXPECT_NEAR(gammln(2.0), -7.8e-11, 0.05e-11);
  EXPECT_NEAR(gammln(10.0), 12.801827479880082, 1e-14);
}

TEST(Gammln, FactorialFormsTakeTheSuccessor) {
  EXPECT_EQ(factln(0.0), gammln(1.0));
  EXPECT_EQ(factln(4.5), gammln(5.5));
  EXPECT_NEAR(factln(5.0), std::log(120.0), 2.5e-10);
  // The series has no reflection and tests nothing: a pole gives infinity,
  // a negative integer NaN.
  EXPECT_TRUE(std::isinf(gammln(0.0)));
  EXPECT_TRUE(std::isnan(gammln(-1.0)));
  EXPECT_TRUE(std::isnan(gammln(std::nan(""))));
}

TEST(Gammln, ConstantVectorsHoldTheScalarFormsOverTheirBounds) {
  dvector z(-1, 2);
  z(-1) = 0.4;
  z(0) = 1.0;
  z(1) = 3.5;
  z(2) = 12.0;
  const dvector g = gammln(z);
  const dvector f = factln(z);
  ASSERT_EQ(g.indexmin(), -1);
  ASSERT_EQ(g.indexmax(), 2);
  for (int i = -1; i <= 2; ++i) {
    EXPECT_EQ(g(i), gammln(z(i))) << i;
    EXPECT_EQ(f(i), factln(z(i))) << i;
  }
  EXPECT_EQ(gammln(dvector()).size(), 0);
  EXPECT_EQ(factln(dvector()).size(), 0);
}

TEST(Gammlnguts, KnownValuesAndSlopesOfTheNineTermSeries) {
  gradient_structure engine;
  struct Case {
    double z, value, slope;
  };
  // The slopes are digamma(z): -gamma at 1, 1 - gamma at 2.
  const Case cases[] = {
      {1.0, 0.0, -euler_gamma},
      {2.0, 0.0, 1.0 - euler_gamma},
      {10.0, 12.801827480081474, 2.251752589066721},
  };
  const recorded_function guts = [](V v) { return gammlnguts(first(v)); };
  for (const Case& c : cases) {
    dvariable z = c.z;
    EXPECT_NEAR(value(gammlnguts(z)), c.value, 1e-14) << c.z;
    EXPECT_NEAR(recorded_gradient(guts, make_point(1, {c.z}))(1), c.slope, 1e-15) << c.z;
  }
}

TEST(GammlnVariable, MatchesLogGammaOnBothSidesOfTheReflection) {
  gradient_structure engine;
  // The test is strictly below 0.5, so 0.5 takes the series itself.
  dvariable half = 0.5;
  EXPECT_EQ(value(gammln(half)), value(gammlnguts(half)));
  dvariable quarter = 0.25;
  EXPECT_NEAR(value(gammln(quarter)), 1.2880225246980772, 1e-15);
  // Where sin(pi z) is positive the reflection gives log |Gamma|.
  for (double z : {-1.5, 0.01, 0.3, 0.7, 3.0, 40.0, 250.0}) {
    dvariable v = z;
    EXPECT_NEAR(value(gammln(v)), std::lgamma(z), 1e-14 * std::fmax(1.0, std::fabs(std::lgamma(z)))) << z;
  }
  // On (-1, 0) the sine is negative and its logarithm is NaN.
  for (double z : {-0.5, -0.01, -2.5}) {
    dvariable v = z;
    EXPECT_TRUE(std::isnan(value(gammln(v)))) << z;
  }
}

TEST(GammlnVariable, FactorialIsGammlnOfTheSuccessor) {
  gradient_structure engine;
  for (double n : {-0.7, 0.0, 2.0, 6.5}) {
    dvariable v = n;
    dvariable w = n + 1.0;
    EXPECT_EQ(value(factln(v)), value(gammln(w))) << n;
  }
}

TEST(GammlnVariable, VectorsHoldTheScalarFormsOverTheirBounds) {
  gradient_structure engine;
  // Each vector reaches the reflection: gammln at -1.5 and 0.2, factln at
  // -0.7 and 0.2 - 1.
  dvar_vector v(3, 7);
  const double values[] = {-1.5, 0.2, 0.5, 1.0, 7.25};
  for (int i = 3; i <= 7; ++i) v(i) = values[i - 3];
  const dvar_vector g = gammln(v);
  v(3) = -0.7;
  v(4) = -0.8;
  const dvar_vector f = factln(v);
  ASSERT_EQ(g.indexmin(), 3);
  ASSERT_EQ(g.indexmax(), 7);
  ASSERT_EQ(f.indexmin(), 3);
  ASSERT_EQ(f.indexmax(), 7);
  for (int i = 3; i <= 7; ++i) {
    dvariable z = values[i - 3];
    EXPECT_EQ(value(g(i)), value(gammln(z))) << i;
    EXPECT_EQ(value(f(i)), value(factln(v(i)))) << i;
  }
  EXPECT_EQ(gammln(dvar_vector()).size(), 0);
  EXPECT_EQ(factln(dvar_vector()).size(), 0);
}

TEST(GammlnVariable, RecordedSlopesAgreeWithDifferences) {
  gradient_structure engine;
  const recorded_function scalar = [](V v) { return gammln(first(v)); };
  const recorded_function factorial = [](V v) { return factln(first(v)); };
  for (int lb : {0, 3}) {
    for (double z : {-1.5, 0.05, 0.3, 0.5, 0.8, 2.0, 15.0, 120.0}) {
      expect_gradient_agrees("gammln", scalar, make_point(lb, {z}));
      expect_gradient_agrees("factln", factorial, make_point(lb, {z - 1.0}));
    }
    expect_gradient_agrees("gammln(dvar_vector)", recorded_vector_function([](V v) { return gammln(v); }),
                           make_point(lb, {-1.5, 0.3, 0.5, 2.0, 40.0}));
    expect_gradient_agrees("factln(dvar_vector)", recorded_vector_function([](V v) { return factln(v); }),
                           make_point(lb, {-0.7, 0.3, 0.5, 2.0, 40.0}));
  }
}
