// The logistic distribution function and the logit: exact far out without
// overflow, inverse of each other, NaN or infinities outside the unit
// interval, and variable forms with the slopes of the formulas.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "gradient_check.hpp"

namespace {
using V = const dvar_vector&;
prevariable first(V v) { return v(v.indexmin()); }
}  // namespace

TEST(CumdLogistic, IsTheLogisticFunctionAndExactFarOut) {
  for (double x : {-30.0, -2.0, -0.1, 0.0, 0.4, 3.0, 25.0}) {
    EXPECT_NEAR(cumd_logistic(x), 1.0 / (1.0 + std::exp(-x)), 1e-16) << x;
  }
  // Here e^800 is infinite and e^-800 underflows to 0, so a quotient such as e^x / (1 + e^x) would
  // be NaN at 800. The limits must come out exactly.
  EXPECT_EQ(cumd_logistic(800.0), 1.0);
  EXPECT_EQ(cumd_logistic(-800.0), 0.0);
  EXPECT_EQ(cumd_logistic(0.0), 0.5);
}

TEST(InvCumdLogistic, UndoesTheDistributionFunction) {
  EXPECT_EQ(inv_cumd_logistic(0.5), 0.0);
  for (double x : {-20.0, -1.5, 0.3, 8.0}) {
    // Rounding in p is magnified by 1 / (p (1 - p)) on the way back, about 3000 at x = 8, which
    // stays far inside the tolerance.
    EXPECT_NEAR(inv_cumd_logistic(cumd_logistic(x)), x, 1e-9 * std::fmax(1.0, std::fabs(x))) << x;
  }
}

TEST(InvCumdLogistic, GivesInfinitiesAtTheEndsAndNaNBeyondThem) {
  EXPECT_EQ(inv_cumd_logistic(0.0), -HUGE_VAL);
  EXPECT_EQ(inv_cumd_logistic(1.0), HUGE_VAL);
  // At 1.1 the odds p / (1 - p) are -11, whose logarithm is NaN; a NaN argument must pass through
  // as NaN.
  for (double p : {-0.1, 1.1, std::nan("")}) EXPECT_TRUE(std::isnan(inv_cumd_logistic(p))) << p;
}

TEST(LogisticDistributionVariable, ValuesMatchAndSlopesAreTheFormulas) {
  gradient_structure engine;
  const recorded_function cdf = [](V v) { return cumd_logistic(first(v)); };
  const recorded_function logit = [](V v) { return inv_cumd_logistic(first(v)); };
  for (int lb : {1, 0}) {
    for (double x : {-40.0, -3.0, -0.2, 0.0, 0.9, 12.0}) {
      // The constant form supplies both the value, which the variable form must equal exactly, and
      // the slope z (1 - z), which is 0.25 at x = 0.
      const double z = cumd_logistic(x);
      EXPECT_EQ(unrecorded_value(cdf, make_point(lb, {x})), z) << x;
      expect_gradient_agrees("cumd_logistic", cdf, make_point(lb, {x}), {z * (1 - z)}, 1e-12);
    }
    // The logit's slope is 1 / (p (1 - p)), so 4 at p = 0.5 and 6.25 at 0.2. It grows without
    // limit towards 0 and 1, and the points stay inside the interval.
    for (double p : {0.02, 0.2, 0.5, 0.85}) {
      EXPECT_EQ(unrecorded_value(logit, make_point(lb, {p})), inv_cumd_logistic(p)) << p;
      expect_gradient_agrees("inv_cumd_logistic", logit, make_point(lb, {p}), {1 / (p * (1 - p))},
                             1e-12);
    }
  }
}
