// The gamma density and the normal-to-gamma transforms: values against their
// definitions, the squeeze that keeps any normal variate's quantile finite,
// and the recorded slopes against differences.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

prevariable at(V v, int k) { return v(v.indexmin() + k); }

}  // namespace

TEST(GammaDensity, IsTheDensityWithShapeAndRate) {
  struct Case {
    double x, r, mu;
  };
  for (const Case& c : {Case{0.5, 1.0, 2.0}, Case{3.0, 2.5, 0.7}, Case{12.0, 9.0, 1.1}, Case{1e-3, 0.3, 4.0}}) {
    const double exact = c.r * std::log(c.mu) + (c.r - 1) * std::log(c.x) - c.mu * c.x - std::lgamma(c.r);
    EXPECT_NEAR(log_gamma_density(c.x, c.r, c.mu), exact, 2.5e-10) << c.x;
    EXPECT_DOUBLE_EQ(gamma_density(c.x, c.r, c.mu), std::exp(log_gamma_density(c.x, c.r, c.mu))) << c.x;
  }
  // Shape 1 is the exponential density mu e^(-mu x), up to log Gamma(1)'s error.
  EXPECT_NEAR(gamma_density(0.5, 1.0, 2.0), 2.0 * std::exp(-1.0), 1e-10);
}

TEST(GammaDeviate, MapsANormalVariateThroughTheSqueezedProbability) {
  gradient_structure engine;
  for (double a : {0.3, 2.0, 40.0}) {
    dvariable shape = a;
    for (double x : {-2.0, 0.0, 1.3}) {
      dvariable z = x;
      const double p = 0.9999 * cumd_norm(x) + 0.00005;
      EXPECT_NEAR(value(gamma_deviate(z, shape)), inv_cumd_gamma(p, a), 1e-14 * inv_cumd_gamma(p, a)) << x;
      dvariable v = x;
      EXPECT_EQ(value(norm_to_gamma(v, shape, 0.999)), norm_to_gamma(x, a, 0.999)) << x;
      EXPECT_EQ(norm_to_gamma(x, a, 0.999), inv_cumd_gamma(bounded_cumd_norm(x, 0.999), a)) << x;
    }
    // Far out the probability stays within [0.00005, 0.99995].
    for (double x : {-40.0, 40.0}) {
      dvariable z = x;
      const double y = value(gamma_deviate(z, shape));
      EXPECT_TRUE(std::isfinite(y) && y > 0) << a << " " << x;
    }
  }
}

TEST(GammaDeviate, RecordedSlopesAgreeWithDifferences) {
  gradient_structure engine;
  // (Not at x = 0, where the two branches of Phi's approximation meet with a
  // step.)
  for (const auto& [x, a] : {std::pair{0.3, 2.5}, std::pair{-1.4, 0.4}, std::pair{2.2, 30.5}}) {
    const dvector point = make_point(1, {x, a});
    expect_gradient_agrees("gamma_deviate", [](V v) { return gamma_deviate(at(v, 0), at(v, 1)); }, point);
    expect_gradient_agrees("norm_to_gamma", [](V v) { return norm_to_gamma(at(v, 0), at(v, 1), 0.999); },
                           point);
  }
}
