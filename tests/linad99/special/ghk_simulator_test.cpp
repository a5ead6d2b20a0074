// The GHK simulator: exact for independent coordinates whatever the
// uniforms, close to the bivariate box probability for correlated ones with
// enough rows, and fatal (status 21) for a row that e does not have.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "fatal_expect.hpp"

namespace {

dvector vector_of(std::initializer_list<double> values) {
  dvector v(1, static_cast<int>(values.size()));
  int i = 1;
  for (double x : values) v(i++) = x;
  return v;
}

// Uniforms on a rank-1 lattice: rows i = 1 ... m, column j the fractional
// part of (i - 1/2) g_j / m. Evenly spread, so the average converges fast.
dmatrix lattice_uniforms(int m, int n) {
  const double generator[] = {1.0, 377.0, 233.0};
  dmatrix e(1, m, 1, n);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) {
      const double t = (i - 0.5) * generator[j - 1] / m;
      e(i, j) = t - std::floor(t);
    }
  }
  return e;
}

}  // namespace

TEST(Ghk, IsTheExactBoxProbabilityForADiagonalCovariance) {
  const dvector lower = vector_of({-1.0, -0.5, 0.2});
  const dvector upper = vector_of({0.7, 2.0, 1.4});
  const double sd[] = {1.0, 2.0, 0.5};
  dmatrix sigma(1, 3, 1, 3);
  sigma.initialize();
  double exact = 1.0;
  for (int j = 1; j <= 3; ++j) {
    sigma(j, j) = sd[j - 1] * sd[j - 1];
    exact *= cumd_norm(upper(j) / sd[j - 1]) - cumd_norm(lower(j) / sd[j - 1]);
  }
  const dmatrix e = lattice_uniforms(7, 3);
  for (int i = 1; i <= 7; ++i) EXPECT_NEAR(ghk(lower, upper, sigma, e, i), exact, 1e-15) << i;
  EXPECT_NEAR(ghk(lower, upper, sigma, e), exact, 1e-15);
}

TEST(Ghk, ApproachesTheBivariateBoxProbability) {
  const double r = 0.6;
  dmatrix sigma(1, 2, 1, 2);
  sigma(1, 1) = 1.0;
  sigma(1, 2) = r;
  sigma(2, 1) = r;
  sigma(2, 2) = 1.0;
  const dvector lower = vector_of({-0.8, -1.1});
  const dvector upper = vector_of({1.2, 0.4});
  const double box = cumbvn(1.2, 0.4, -0.8, -1.1, r);
  EXPECT_NEAR(ghk(lower, upper, sigma, lattice_uniforms(610, 2)), box, 2e-4);
}

TEST(Ghk, AnEmptyBoxHasWeightOne) {
  const dvector none(1, 0);
  const dmatrix sigma;
  const dmatrix e = lattice_uniforms(3, 1);
  EXPECT_EQ(ghk(none, none, sigma, e, 2), 1.0);
}

TEST(GhkTestDeathTest, ARowOutsideTheUniformsEndsTheProcessWithStatusTwentyOne) {
  const dmatrix e = lattice_uniforms(4, 2);
  ghk_test(e, 1);  // the first and last rows return
  ghk_test(e, 4);
  EXPECT_EXIT(ghk_test(e, 0), ::testing::ExitedWithCode(21),
              "^Index too low in function ghk -- min is 1 you have 0\n$");
  EXPECT_EXIT(ghk_test(e, 5), ::testing::ExitedWithCode(21),
              "^Index too high in function ghk -- max is 4 you have 5\n$");
  const dvector lower = vector_of({0.0}), upper = vector_of({1.0});
  dmatrix sigma(1, 1, 1, 1);
  sigma(1, 1) = 1.0;
  EXPECT_EXIT(ghk(lower, upper, sigma, e, 9), ::testing::ExitedWithCode(21),
              "Index too high in function ghk -- max is 4 you have 9");
}
