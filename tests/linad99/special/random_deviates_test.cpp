// The deviates drawn from a random_number_generator: each against its
// distribution over 10^5 draws from a fixed seed (moments within four
// standard errors, Kolmogorov-Smirnov distance below its 1% critical value),
// and the draws the algorithms take where that is fixed.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "sample_checks.hpp"

namespace {

constexpr int draws = 100000;

std::vector<double> sample(const std::function<double()>& deviate, int n = draws) {
  std::vector<double> x(n);
  for (double& v : x) v = deviate();
  return x;
}

}  // namespace

TEST(RandomDeviates, ContinuousDeviatesFollowTheirDistributions) {
  random_number_generator rng(2718);
  const std::vector<double> e = sample([&] { return expdev(rng); });
  expect_moments("exponential", e, 1.0, 1.0);
  expect_ks_below_critical("exponential", e, [](double x) { return 1.0 - std::exp(-x); });

  const std::vector<double> z = sample([&] { return gasdev(rng); });
  expect_moments("normal", z, 0.0, 1.0);
  expect_ks_below_critical("normal", z, [](double x) { return cumd_norm(x); });

  // The Cauchy distribution has no moments: its quartiles are -sqrt 2, sqrt 2.
  const std::vector<double> c = sample([&] { return randcau(rng); });
  expect_ks_below_critical("cauchy", c, [](double x) { return cumd_cauchy(x); });
}

TEST(RandomDeviates, GammaDeviatesOfEveryBranchFollowTheGammaDistribution) {
  // Shapes below 1 (GS) and in each of GD's three ranges, drawn in turn, so
  // every call changes the shape and the set-up values must follow; then one
  // shape alone, which reuses them.
  const double shapes[] = {0.5, 2.5, 7.0, 20.0};
  random_number_generator rng(314);
  std::vector<std::vector<double>> x(4, std::vector<double>(draws));
  for (int i = 0; i < draws; ++i)
    for (int k = 0; k < 4; ++k) x[k][i] = sgamma(shapes[k], rng);
  x.push_back(sample([&] { return sgamma(1.0, rng); }));
  const double all_shapes[] = {0.5, 2.5, 7.0, 20.0, 1.0};
  for (int k = 0; k < 5; ++k) {
    const double a = all_shapes[k];
    const std::string name = "gamma " + std::to_string(a);
    expect_moments(name, x[k], a, a);
    expect_ks_below_critical(name, x[k], [a](double v) { return cumd_gamma(v, a); });
  }
}

TEST(RandomDeviates, PoissonCountsFollowThePoissonDistribution) {
  // Below 12 by products of uniforms, from 12 by rejection; two means in turn
  // switch the set-up at every call, one alone keeps it.
  random_number_generator rng(99);
  std::vector<double> small(draws), large(draws);
  for (int i = 0; i < draws; ++i) {
    small[i] = randpoisson(3.5, rng);
    large[i] = randpoisson(40.0, rng);
  }
  const std::vector<double> at_twelve = sample([&] { return randpoisson(12.0, rng); });
  const std::pair<double, const std::vector<double>*> cases[] = {
      {3.5, &small}, {40.0, &large}, {12.0, &at_twelve}};
  for (const auto& [mu, x] : cases) {
    const std::string name = "poisson " + std::to_string(mu);
    expect_moments(name, *x, mu, mu);
    // P(X <= k) = 1 - P(k + 1, mu), P the regularised incomplete gamma function.
    expect_ks_counts_below_critical(name, *x, [mu = mu](double k) { return 1.0 - gammp(k + 1.0, mu); });
  }
}

TEST(RandomDeviates, PoissonWithMeanZeroTakesOneDraw) {
  random_number_generator rng(5);
  random_number_generator twin(5);
  EXPECT_EQ(randpoisson(0.0, rng), 0.0);
  twin.better_rand();
  EXPECT_EQ(rng.better_rand(), twin.better_rand());
}

TEST(RandomDeviates, NegativeBinomialCountsHaveMeanMuAndVarianceMuTau) {
  random_number_generator rng(4242);
  const double mu = 5.0, tau = 2.5;
  const std::vector<double> x = sample([&] { return randnegbinomial(mu, tau, rng); });
  expect_moments("negative binomial", x, mu, mu * tau);
  // P(X <= k) = I_p(r, k + 1) with r = mu / (tau - 1) and p = 1 / tau.
  const double r = mu / (tau - 1.0);
  expect_ks_counts_below_critical("negative binomial", x,
                                  [r, tau](double k) { return betai(r, k + 1.0, 1.0 / tau, 300); });

  // Just above the limit the counts are Poisson-like with mean mu.
  const std::vector<double> near_poisson =
      sample([&] { return randnegbinomial(mu, 1.0000001, rng); }, draws / 10);
  expect_moments("negative binomial near tau = 1", near_poisson, mu, mu * 1.0000001);
}

TEST(RandomDeviatesDeathTest, NegativeBinomialRefusesOverdispersionUpToOne) {
  random_number_generator rng(1);
  const char* text = "Error in randnegbinomial overdispersion must be >=1\n";
  EXPECT_FATAL(randnegbinomial(3.0, 1.0, rng), 1, text);
  EXPECT_FATAL(randnegbinomial(3.0, 0.5, rng), 1, text);
}
