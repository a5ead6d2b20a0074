// The end-point tweaks of the identity: the known values, the smooth join at
// eps in value, slope and curvature, the symmetry of the two ends, and the
// variable form's values and slopes.
#include <gtest/gtest.h>

#include <fvar.hpp>

#include "gradient_check.hpp"

namespace {
using V = const dvar_vector&;
prevariable first(V v) { return v(v.indexmin()); }

// P(x) = c1 x^3 + c2 x^4 + c3 x^5 and its first two derivatives.
double polynomial(const dvector& c, double x) {
  return c(1) * x * x * x + c(2) * x * x * x * x + c(3) * x * x * x * x * x;
}
double slope(const dvector& c, double x) {
  return 3 * c(1) * x * x + 4 * c(2) * x * x * x + 5 * c(3) * x * x * x * x;
}
double curvature(const dvector& c, double x) {
  return 6 * c(1) * x + 12 * c(2) * x * x + 20 * c(3) * x * x * x;
}
}  // namespace

TEST(FunctionTweaker, HasTheKnownValues) {
  const function_tweaker tweak(0.01, 0.1);
  EXPECT_EQ(tweak.eps, 0.01);
  EXPECT_EQ(tweak.mult, 0.1);
  EXPECT_NEAR(tweak(0.0), 0.001, 1e-17);
  EXPECT_NEAR(tweak(1.0), 0.999, 1e-15);
  // The identity zone, its two end points included, returns x itself.
  for (double x : {0.01, 0.5, 0.2, 0.99}) EXPECT_EQ(tweak(x), x) << x;
}

TEST(FunctionTweaker, PolynomialCancelsTheFloorWithNoSlopeOrCurvatureAtEps) {
  struct tweak_case {
    double eps, mult;
  };
  for (const tweak_case c : {tweak_case{0.01, 0.1}, tweak_case{0.05, 0.5}, tweak_case{0.2, 0.01}}) {
    const function_tweaker tweak(c.eps, c.mult);
    ASSERT_EQ(tweak.coffs.indexmin(), 1);
    ASSERT_EQ(tweak.coffs.indexmax(), 3);
    const double e = c.eps;
    EXPECT_NEAR(polynomial(tweak.coffs, e), -e * c.mult, 1e-15) << e;
    EXPECT_NEAR(slope(tweak.coffs, e), 0.0, 1e-12) << e;
    EXPECT_NEAR(curvature(tweak.coffs, e) * e, 0.0, 1e-12) << e;
    for (double x : {0.0, 0.3 * e, 0.9 * e}) {
      EXPECT_NEAR(tweak(x), e * c.mult + x + polynomial(tweak.coffs, x), 1e-16) << x;
      // The upper end mirrors the lower one.
      EXPECT_NEAR(tweak(1.0 - x), 1.0 - tweak(x), 1e-15) << x;
      EXPECT_GT(tweak(x), 0.0) << x;
    }
  }
}

TEST(DfunctionTweaker, ValuesAreTheConstantFormsAndSlopesTheFormula) {
  gradient_structure engine;
  const dfunction_tweaker tweak(0.01, 0.1);
  const function_tweaker constant(0.01, 0.1);
  const recorded_function f = [&](V v) { return tweak(first(v)); };
  for (int lb : {1, 0}) {
    for (double x : {0.0005, 0.004, 0.01, 0.3, 0.99, 0.993, 0.9995}) {
      EXPECT_NEAR(unrecorded_value(f, make_point(lb, {x})), constant(x), 1e-16) << x;
      const double y = x < 0.5 ? x : 1.0 - x;
      const double expected = y < 0.01 ? 1.0 + slope(constant.coffs, y) : 1.0;
      expect_gradient_agrees("dfunction_tweaker", f, make_point(lb, {x}), {expected}, 1e-9);
    }
  }
}
