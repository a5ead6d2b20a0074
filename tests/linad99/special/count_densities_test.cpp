// Poisson and negative binomial probabilities of counts against the exact
// probability mass functions, the constant and variable forms against each
// other, the limits on the overdispersion with their messages, negative
// counts, and the recorded slopes in mu and tau.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

prevariable at(V v, int k) { return v(v.indexmin() + k); }

// The six-term log-gamma series errs by about 2e-10 per term.
const double series_error = 1e-9;

// log of Gamma(x + r)/(Gamma(r) x!) (r/(r + mu))^r (mu/(r + mu))^x, r = mu/(tau - 1).
double exact_log_negbinomial(double x, double mu, double tau) {
  const double r = mu / (tau - 1.0);
  return std::lgamma(x + r) - std::lgamma(r) - std::lgamma(x + 1.0) + r * std::log(r / (r + mu)) +
         x * std::log(mu / (r + mu));
}

// The same for a whole count, in a form that stays accurate for the huge
// sizes of tau near 1: log Gamma(x + r) - log Gamma(r) as the sum of
// log(r + k), k < x, and r log(r/(r + mu)) as -r log1p(mu/r).
double integer_count_log_negbinomial(double x, double mu, double tau) {
  const double r = mu / (tau - 1.0);
  double rising = 0.0;
  for (int k = 0; k < x; ++k) rising += std::log(r + k);
  return rising - std::lgamma(x + 1.0) - r * std::log1p(mu / r) + x * std::log(mu) - x * std::log(r + mu);
}

struct Count {
  double x, mu, tau;
};
const Count counts[] = {{0.0, 0.5, 1.5}, {0.0, 3.0, 2.0}, {1.0, 2.0, 1.2}, {4.0, 2.5, 3.0}, {17.0, 9.0, 1.05}};

}  // namespace

TEST(LogDensityPoisson, IsTheLogOfThePoissonProbability) {
  gradient_structure engine;
  for (double mu : {0.1, 1.0, 7.5}) {
    EXPECT_NEAR(log_density_poisson(0.0, mu), -mu, series_error) << mu;
    for (double x : {0.0, 1.0, 2.0, 12.0}) {
      const double exact = x * std::log(mu) - mu - std::lgamma(x + 1.0);
      dvariable m = mu;
      EXPECT_NEAR(log_density_poisson(x, mu), exact, series_error) << x << " " << mu;
      EXPECT_EQ(value(log_density_poisson(x, m)), log_density_poisson(x, mu)) << x << " " << mu;
    }
  }
  EXPECT_NEAR(log_density_poisson(2.0, 1.0), -1.0 - std::log(2.0), series_error);
}

TEST(LogDensityNegbinomial, IsTheLogOfTheNegativeBinomialProbability) {
  gradient_structure engine;
  for (const Count& c : counts) {
    const double exact = exact_log_negbinomial(c.x, c.mu, c.tau);
    const double log_p = log_density_negbinomial(c.x, c.mu, c.tau);
    EXPECT_NEAR(log_p, exact, series_error * (1.0 + c.x)) << c.x << " " << c.mu << " " << c.tau;
    EXPECT_NEAR(density_negbinomial(c.x, c.mu, c.tau), std::exp(log_p), 1e-15) << c.x;
    dvariable mu = c.mu;
    dvariable tau = c.tau;
    // The variable forms use the nine-term series where mu and tau enter.
    EXPECT_NEAR(value(log_negbinomial_density(c.x, mu, tau)), exact, series_error) << c.x;
    EXPECT_NEAR(value(negbinomial_density(c.x, mu, tau)), std::exp(value(log_negbinomial_density(c.x, mu, tau))),
                1e-15)
        << c.x;
  }
  // tau = 2 makes r = mu: P(0) = (1/2)^mu.
  EXPECT_NEAR(log_density_negbinomial(0.0, 3.0, 2.0), -3.0 * std::log(2.0), series_error);
}

TEST(LogDensityNegbinomial, OverdispersionBelowOneEndsTheRun) {
  gradient_structure engine;
  const char* log_text = "tau <=1 in log_negbinomial_density \n";
  dvariable mu = 2.0;
  dvariable half = 0.5;
  EXPECT_FATAL(log_density_negbinomial(1.0, 2.0, 0.5), 1, log_text);
  EXPECT_FATAL(density_negbinomial(1.0, 2.0, 0.5), 1, "tau <=1 in negbinomial_density \n");
  EXPECT_FATAL(log_negbinomial_density(1.0, mu, half), 1, log_text);
  EXPECT_FATAL(negbinomial_density(1.0, mu, half), 1, log_text);
  // tau = 1 passes in three forms; the variable density refuses it.
  dvariable one = 1.0;
  EXPECT_TRUE(std::isfinite(log_density_negbinomial(1.0, 2.0, 1.0)));
  EXPECT_TRUE(std::isfinite(density_negbinomial(1.0, 2.0, 1.0)));
  EXPECT_TRUE(std::isfinite(value(log_negbinomial_density(1.0, mu, one))));
  EXPECT_FATAL(negbinomial_density(1.0, mu, one), 1, log_text);
}

// At tau = 1 the size formula's terms cancel to nothing; the distribution is
// the Poisson one, and log P's slope in tau is the limit of the exact
// function's slope as tau falls to 1.
TEST(LogDensityNegbinomial, OverdispersionOneIsThePoissonLimit) {
  gradient_structure engine;
  const double h = 1e-7;
  for (double mu : {0.5, 2.0, 9.0}) {
    for (double x : {0.0, 1.0, 4.0, 17.0}) {
      const double poisson = log_density_poisson(x, mu);
      EXPECT_EQ(log_density_negbinomial(x, mu, 1.0), poisson) << x << " " << mu;
      EXPECT_NEAR(density_negbinomial(x, mu, 1.0), std::exp(poisson), 1e-15) << x << " " << mu;
      // One-sided differences from the limit, extrapolated to h = 0 (the
      // limit in std::lgamma, as the function differenced).
      const double exact_poisson = x * std::log(mu) - mu - std::lgamma(x + 1.0);
      const auto difference = [&](double step) {
        return (integer_count_log_negbinomial(x, mu, 1.0 + step) - exact_poisson) / step;
      };
      const double slope = 2.0 * difference(h) - difference(2.0 * h);
      // Central differences would step below tau = 1, where the run ends:
      // the slope in tau is checked against the one-sided one above.
      const dvector g = recorded_gradient([x](V w) { return log_negbinomial_density(x, at(w, 0), at(w, 1)); },
                                          make_point(1, {mu, 1.0}));
      EXPECT_NEAR(g(1), x / mu - 1.0, 1e-12) << x << " " << mu;
      EXPECT_NEAR(g(2), slope, 1e-6 * (1.0 + std::fabs(slope))) << x << " " << mu;
      dvariable m = mu;
      dvariable one = 1.0;
      EXPECT_EQ(value(log_negbinomial_density(x, m, one)), poisson) << x << " " << mu;
    }
  }
}

TEST(CountDensities, NegativeOrUndefinedCountsGiveNaN) {
  gradient_structure engine;
  dvariable mu = 2.0;
  dvariable tau = 1.5;
  for (double x : {-1.0, -0.5, -2.5, std::nan("")}) {
    EXPECT_TRUE(std::isnan(log_density_poisson(x, 2.0))) << x;
    EXPECT_TRUE(std::isnan(value(log_density_poisson(x, mu)))) << x;
    EXPECT_TRUE(std::isnan(log_density_negbinomial(x, 2.0, 1.5))) << x;
    EXPECT_TRUE(std::isnan(density_negbinomial(x, 2.0, 1.5))) << x;
    EXPECT_TRUE(std::isnan(value(log_negbinomial_density(x, mu, tau)))) << x;
    EXPECT_TRUE(std::isnan(value(negbinomial_density(x, mu, tau)))) << x;
  }
}

TEST(CountDensities, RecordedSlopesAgreeWithDifferences) {
  gradient_structure engine;
  // d/dmu of the Poisson log-probability is x/mu - 1.
  for (double x : {0.0, 3.0}) {
    expect_gradient_agrees("log_density_poisson", [x](V v) { return log_density_poisson(x, at(v, 0)); },
                           make_point(1, {2.5}), {x / 2.5 - 1.0});
  }
  for (const Count& c : counts) {
    for (int lb : {0, 3}) {
      const double x = c.x;
      const dvector point = make_point(lb, {c.mu, c.tau});
      expect_gradient_agrees("log_negbinomial_density",
                             [x](V v) { return log_negbinomial_density(x, at(v, 0), at(v, 1)); }, point);
      expect_gradient_agrees("negbinomial_density",
                             [x](V v) { return negbinomial_density(x, at(v, 0), at(v, 1)); }, point);
    }
  }
}
