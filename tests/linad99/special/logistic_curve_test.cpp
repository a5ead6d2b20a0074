// The logistic curve between two constants, its slope and log slope: the
// values at 0, the agreement of the two branches at the threshold, no
// overflow far out, NaN for a falling curve's log slope, and the slopes of
// the variable forms against the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <fvar.hpp>

#include "gradient_check.hpp"

namespace {
using V = const dvar_vector&;
prevariable first(V v) { return v(v.indexmin()); }

double value_at(dvariable (*f)(double, double, const prevariable&), double a, double b, double x) {
  const recorded_function g = [=](V v) { return f(a, b, first(v)); };
  return unrecorded_value(g, make_point(1, {x}));
}
}  // namespace

TEST(LogisticCurve, AtZeroIsTheMidpointWithAQuarterOfTheRangeAsSlope) {
  gradient_structure engine;
  for (auto [a, b] : {std::pair{0.0, 1.0}, std::pair{-2.0, 5.0}, std::pair{3.0, 1.0}}) {
    EXPECT_DOUBLE_EQ(value_at(logistic, a, b, 0.0), (a + b) / 2) << a << " " << b;
    EXPECT_DOUBLE_EQ(value_at(dflogistic, a, b, 0.0), (b - a) / 4) << a << " " << b;
  }
  EXPECT_DOUBLE_EQ(value_at(log_der_logistic, -2.0, 5.0, 0.0), std::log(7.0 / 4));
  EXPECT_TRUE(std::isnan(value_at(log_der_logistic, 3.0, 1.0, 0.0)));
}

TEST(LogisticCurve, BranchesAgreeAtTheThresholdAndNothingOverflowsBelowIt) {
  gradient_structure engine;
  const double a = -1.0, b = 4.0;
  const double q = std::exp(-20.0);
  EXPECT_NEAR(value_at(logistic, a, b, -20.0), a + (b - a) / (1 + std::exp(20.0)), 1e-15);
  EXPECT_NEAR(value_at(logistic, a, b, -20.0), value_at(logistic, a, b, std::nextafter(-20.0, 0.0)), 1e-15);
  EXPECT_NEAR(value_at(dflogistic, a, b, -20.0), (b - a) * q / ((1 + q) * (1 + q)), 1e-22);
  EXPECT_NEAR(value_at(log_der_logistic, a, b, -20.0), std::log(b - a) - 20 - 2 * std::log1p(q), 1e-13);
  // e^-x would be infinite here and the slope infinity over infinity.
  EXPECT_EQ(value_at(logistic, a, b, -800.0), a);
  EXPECT_EQ(value_at(dflogistic, a, b, -800.0), 0.0);
  EXPECT_NEAR(value_at(log_der_logistic, a, b, -700.0), std::log(b - a) - 700, 1e-12);
}

TEST(LogisticCurve, SlopesAreTheDerivativesOfTheFormulas) {
  gradient_structure engine;
  struct curve_case {
    const char* name;
    dvariable (*f)(double, double, const prevariable&);
    // The derivative in x, with q = e^-x.
    double (*derivative)(double range, double q);
  };
  const curve_case cases[] = {
      {"logistic", logistic, [](double r, double q) { return r * q / ((1 + q) * (1 + q)); }},
      {"dflogistic", dflogistic,
       [](double r, double q) { return r * q * (q - 1) / ((1 + q) * (1 + q) * (1 + q)); }},
      {"log_der_logistic", log_der_logistic, [](double, double q) { return (q - 1) / (1 + q); }},
  };
  const double a = 0.5, b = 3.0;
  for (const curve_case& c : cases) {
    const recorded_function g = [&](V v) { return c.f(a, b, first(v)); };
    for (int lb : {1, 0}) {
      for (double x : {-30.0, -20.0, -19.5, -2.0, 0.0, 0.7, 12.0}) {
        const double q = std::exp(-x);
        expect_gradient_agrees(c.name, g, make_point(lb, {x}), {c.derivative(b - a, q)}, 1e-9);
      }
    }
  }
}
