// The beta and t variates matched to a standard normal variate: the squeezed
// probability they hand on, their derivatives, and the distributions they
// give a normal sample (10^5 draws from a fixed seed).
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gradient_check.hpp"
#include "sample_checks.hpp"

namespace {

using V = const dvar_vector&;
constexpr int draws = 100000;

std::vector<double> normal_sample(int seed) {
  random_number_generator rng(seed);
  std::vector<double> z(draws);
  for (double& v : z) v = gasdev(rng);
  return z;
}

// F(t) = 1 - I_x(n/2, 1/2)/2 for t > 0 and I_x(n/2, 1/2)/2 below, x = n/(n + t^2).
double t_distribution(double n, double t) {
  // At t = 0, x is 1 and I_1 = 1, so half_tail is 0.5 and the second branch returns the median
  // 0.5. Since t enters squared, the sign test alone tells the two tails apart.
  const double half_tail = 0.5 * betai(0.5 * n, 0.5, n / (n + t * t), 300);
  return t > 0 ? 1.0 - half_tail : half_tail;
}

}  // namespace

TEST(ProbabilityMatchingDeviates, FarTailsHandOnTheSqueezedProbabilities) {
  const double eps = 1e-9;
  // The squeeze is p = 0.9999999 cumd_norm(x) + 5e-08, so p stays within 5e-08 and 0.99999995 even
  // where cumd_norm has run out to 0 or 1, as at x = -40 and 40.
  EXPECT_EQ(beta_deviate(2.0, 3.0, -40.0, eps), inv_cumd_beta_stable(2.0, 3.0, 5e-08, eps));
  EXPECT_EQ(beta_deviate(2.0, 3.0, 40.0, eps), inv_cumd_beta_stable(2.0, 3.0, 0.9999999 + 5e-08, eps));
  EXPECT_EQ(beta_deviate(2.0, 3.0, 0.0, eps), inv_cumd_beta_stable(2.0, 3.0, 0.9999999 * cumd_norm(0.0) + 5e-08, eps));

  gradient_structure engine;
  dvariable a = 2.0, b = 3.0, n = 7.0;
  for (double x : {-40.0, -3.0, 0.0, 1.5, 40.0}) {
    dvariable xv = x;
    EXPECT_EQ(value(beta_deviate(a, b, xv, eps)), beta_deviate(2.0, 3.0, x, eps)) << x;
    const double t = value(t_deviate(xv, n));
    EXPECT_TRUE(std::isfinite(t)) << x;
    // The squeeze for t is stronger: p runs from 5e-05 to 0.99995, which keeps the inverse finite
    // at x = -40 and 40.
    EXPECT_EQ(t, inv_cumd_t(7.0, 0.9999 * cumd_norm(x) + 5e-05, 1e-07)) << x;
  }
}

TEST(ProbabilityMatchingDeviates, VariableFormsCarryTheDerivatives) {
  gradient_structure engine;
  expect_gradient_agrees("beta_deviate", [](V p) { return beta_deviate(p(1), p(2), p(3), 1e-9); },
                         make_point(1, {2.0, 3.0, 0.4}), {}, 1e-5);
  expect_gradient_agrees("t_deviate", [](V p) { return t_deviate(p(1), p(2)); }, make_point(1, {-0.8, 6.0}),
                         {}, 1e-5);
}

TEST(ProbabilityMatchingDeviates, NormalSamplesBecomeBetaSamples) {
  const std::vector<double> z = normal_sample(1357);
  for (const auto& [a, b] : {std::pair{2.0, 3.0}, std::pair{0.5, 0.5}}) {
    std::vector<double> x;
    for (double v : z) x.push_back(beta_deviate(a, b, v, 1e-9));
    const std::string name = "beta " + std::to_string(a) + ", " + std::to_string(b);
    const double s = a + b;
    // For (2, 3) this is mean 0.4 and variance 6 / (25 * 6) = 0.04; for (0.5, 0.5) it is 0.5 and
    // 0.25 / 2 = 0.125.
    expect_moments(name, x, a / s, a * b / (s * s * (s + 1.0)));
    // a and b are structured bindings, which C++17 lambdas cannot capture by name, hence the
    // init-captures.
    expect_ks_below_critical(name, x, [a = a, b = b](double v) { return betai(a, b, v, 300); });
  }
}

TEST(ProbabilityMatchingDeviates, NormalSamplesBecomeTSamples) {
  const std::vector<double> z = normal_sample(97531);
  gradient_structure engine;
  // Only values are needed here; recording 10^5 calls would fill the gradient stack for nothing.
  gradient_structure::set_NO_DERIVATIVES();
  const double n = 10.0;
  dvariable dof = n;
  std::vector<double> t;
  for (double v : z) {
    dvariable x = v;
    t.push_back(value(t_deviate(x, dof)));
  }
  // The switch is static, so it must go back on before another test needs derivatives.
  gradient_structure::set_YES_DERIVATIVES();
  expect_moments("t 10", t, 0.0, n / (n - 2.0));
  expect_ks_below_critical("t 10", t, [n](double v) { return t_distribution(n, v); });
}
