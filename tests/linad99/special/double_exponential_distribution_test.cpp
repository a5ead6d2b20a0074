// The double exponential distribution: its inverse undoes the distribution
// function on both sides of the centre, the ends of the unit interval give
// infinities and points beyond it NaN, and the variable forms carry the
// slopes of the formulas.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "gradient_check.hpp"

namespace {
using V = const dvar_vector&;
prevariable first(V v) { return v(v.indexmin()); }
}  // namespace

TEST(CumdExponential, IsTheTwoSidedExponentialOfUnitScale) {
  EXPECT_EQ(cumd_exponential(0.0), 0.5);
  EXPECT_DOUBLE_EQ(cumd_exponential(-1.0), 0.5 * std::exp(-1.0));
  EXPECT_DOUBLE_EQ(cumd_exponential(1.0), 1.0 - 0.5 * std::exp(-1.0));
  EXPECT_EQ(cumd_exponential(-800.0), 0.0);
  EXPECT_EQ(cumd_exponential(800.0), 1.0);
}

TEST(InvCumdExponential, UndoesTheDistributionFunctionOnBothSides) {
  EXPECT_EQ(inv_cumd_exponential(0.5), 0.0);
  for (double x : {-2.0, 0.0, 2.0, -0.3}) {
    EXPECT_NEAR(inv_cumd_exponential(cumd_exponential(x)), x, 4e-15 * std::fmax(1.0, std::fabs(x)))
        << x;
  }
  for (double p : {1e-9, 0.2, 0.5, 0.7, 0.999}) {
    EXPECT_NEAR(cumd_exponential(inv_cumd_exponential(p)), p, 1e-15) << p;
  }
}

TEST(InvCumdExponential, GivesInfinitiesAtTheEndsAndNaNBeyondThem) {
  EXPECT_EQ(inv_cumd_exponential(0.0), -HUGE_VAL);
  EXPECT_EQ(inv_cumd_exponential(1.0), HUGE_VAL);
  for (double p : {-0.1, 1.1, std::nan("")}) EXPECT_TRUE(std::isnan(inv_cumd_exponential(p))) << p;
}

TEST(DoubleExponentialVariable, ValuesMatchAndSlopesAreTheFormulas) {
  gradient_structure engine;
  const recorded_function cdf = [](V v) { return cumd_exponential(first(v)); };
  const recorded_function inverse = [](V v) { return inv_cumd_exponential(first(v)); };
  for (int lb : {1, 0}) {
    // Not at the centre: its kink leaves central differences off by h/4.
    for (double x : {-6.0, -0.5, 0.5, 3.0}) {
      EXPECT_EQ(unrecorded_value(cdf, make_point(lb, {x})), cumd_exponential(x)) << x;
      expect_gradient_agrees("cumd_exponential", cdf, make_point(lb, {x}),
                             {0.5 * std::exp(-std::fabs(x))}, 1e-12);
    }
    for (double p : {0.02, 0.3, 0.6, 0.98}) {
      EXPECT_EQ(unrecorded_value(inverse, make_point(lb, {p})), inv_cumd_exponential(p)) << p;
      expect_gradient_agrees("inv_cumd_exponential", inverse, make_point(lb, {p}),
                             {p <= 0.5 ? 1 / p : 1 / (1 - p)}, 1e-12);
    }
  }
}
