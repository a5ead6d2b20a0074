// The Cauchy distribution of scale sqrt(2): its inverse undoes the
// distribution function exactly (the rounded pi cancels), its density is the
// slope of the distribution function and its log density the logarithm of it,
// and the variable forms record the exact derivatives of their formulas.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "gradient_check.hpp"

namespace {
using V = const dvar_vector&;
// Picks the element at the vector's own lower bound, so one recorded function serves points that
// start at 1 or at 0.
prevariable first(V v) { return v(v.indexmin()); }
const double root2 = std::sqrt(2.0);
}  // namespace

TEST(CauchyDistribution, InverseAndDistributionFunctionUndoEachOther) {
  EXPECT_EQ(inv_cumd_cauchy(0.5), 0.0);
  // The loose 1e-7 allows for the rounded pi: at 0.75 the tangent's argument is slightly above
  // pi/4, moving the result about 3e-8 from root 2. The round trips below can be far tighter
  // because both directions use the same constant.
  EXPECT_NEAR(inv_cumd_cauchy(0.75), root2, 1e-7);
  EXPECT_NEAR(inv_cumd_cauchy(0.25), -root2, 1e-7);
  for (double x : {-50.0, -1.3, 0.0, 0.7, 20.0}) {
    EXPECT_NEAR(inv_cumd_cauchy(cumd_cauchy(x)), x, 1e-12 * std::fmax(1.0, std::fabs(x))) << x;
  }
  for (double p : {1e-4, 0.1, 0.5, 0.62, 0.999}) {
    EXPECT_NEAR(cumd_cauchy(inv_cumd_cauchy(p)), p, 1e-15) << p;
  }
}

TEST(CauchyDistribution, DensityIsThatOfScaleRootTwoWithTheRoundedPi) {
  // The literal is 3.1415927 times root 2, the density's denominator at x = 0.
  EXPECT_EQ(density_cauchy(0.0), 1.0 / 4.442883003792311);
  for (double x : {-7.0, -1.0, 0.3, 2.5, 1e3}) {
    const double rounded = 1.0 / (3.1415927 * root2 * (1.0 + x * x / 2.0));
    EXPECT_NEAR(density_cauchy(x), rounded, 1e-15 * rounded) << x;
    const double exact = 1.0 / (M_PI * root2 * (1.0 + x * x / 2.0));
    // The rounded pi is about 1.5e-8 too large in relative terms, which sets this 2e-8 bound.
    EXPECT_NEAR(density_cauchy(x), exact, 2e-8 * exact) << x;
  }
}

TEST(CauchyDistribution, LogDensityIsTheLogarithmOfTheDensity) {
  EXPECT_EQ(log_density_cauchy(0.0), -std::log(4.442883003792311));
  for (double x : {-1e6, -3.0, -0.2, 0.5, 40.0}) {
    EXPECT_NEAR(log_density_cauchy(x), std::log(density_cauchy(x)),
                1e-14 * std::fmax(1.0, std::fabs(std::log(density_cauchy(x)))))
        << x;
  }
}

TEST(CauchyDistributionVariable, KludgeFormHasTheSameValueAndSlope) {
  gradient_structure engine;
  const recorded_function cdf = [](V v) { return cumd_cauchy(first(v)); };
  const recorded_function kludge = [](V v) { return kludge_cumd_cauchy(first(v)); };
  for (double x : {-9.0, -1.0, 0.0, 0.4, 30.0}) {
    const dvector at = make_point(1, {x});
    // Value and slope are compared for exact equality, so the two forms must agree to the last bit
    // and not just within a tolerance.
    EXPECT_EQ(unrecorded_value(kludge, at), unrecorded_value(cdf, at)) << x;
    EXPECT_EQ(recorded_gradient(kludge, at)(1), recorded_gradient(cdf, at)(1)) << x;
    // The slope of a distribution function is its density, which gives an expected gradient
    // independent of either recorded form.
    expect_gradient_agrees("kludge_cumd_cauchy", kludge, at, {density_cauchy(x)}, 1e-15);
  }
}

TEST(CauchyDistributionVariable, ValuesMatchAndSlopesAreTheFormulas) {
  gradient_structure engine;
  const recorded_function cdf = [](V v) { return cumd_cauchy(first(v)); };
  const recorded_function inverse = [](V v) { return inv_cumd_cauchy(first(v)); };
  // Both lower bounds are tried so that the adjoint must land in the vector's first cell wherever
  // its indexing starts.
  for (int lb : {1, 0}) {
    for (double x : {-6.0, -0.4, 0.0, 1.1, 9.0}) {
      EXPECT_NEAR(unrecorded_value(cdf, make_point(lb, {x})), cumd_cauchy(x), 1e-15) << x;
      expect_gradient_agrees("cumd_cauchy", cdf, make_point(lb, {x}), {density_cauchy(x)}, 1e-15);
    }
    for (double p : {0.02, 0.3, 0.5, 0.77, 0.95}) {
      const double x = inv_cumd_cauchy(p);
      EXPECT_NEAR(unrecorded_value(inverse, make_point(lb, {p})), x, 1e-14 * std::fmax(1.0, x))
          << p;
      // The inverse is root2 * tan(3.1415927 * (p - 0.5)), whose derivative is root2 * 3.1415927 /
      // cos². At p = 0.5 the cosine is 1 and the slope is 4.442883, the reciprocal of the density
      // at 0. Using the exact pi here would miss the 1e-12 tolerance.
      const double c = std::cos(3.1415927 * (p - 0.5));
      expect_gradient_agrees("inv_cumd_cauchy", inverse, make_point(lb, {p}),
                             {root2 * 3.1415927 / (c * c)}, 1e-12);
    }
  }
}
