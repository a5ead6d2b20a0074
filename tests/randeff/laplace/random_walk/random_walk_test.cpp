// The Laplace approximation of a state-space model, a Gaussian random walk
// observed with noise, whose random effects' Hessian is banded: it is exact
// here, so the objective is the Kalman filter's negative log-likelihood,
// computed in the test; its gradient against central differences of the
// calculator's own objective; and a fit of the model program against a
// minimisation of the Kalman likelihood.
#include "../random_effects_fixture.hpp"

#include <quillet.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "kalman_filter.hpp"
#include "program_runner.hpp"
#include "random_walk_model.hpp"

namespace {

using namespace laplace_test;

constexpr int steps = 200;
using parameters = std::array<double, 3>;  // mu, log_sd_walk, log_sd_obs

std::vector<double> simulate() {
  simulation s(31);
  std::vector<double> y;
  double u = 0.0;
  for (int t = 0; t < steps; ++t) {
    u += 0.3 * s.normal();
    y.push_back(0.5 + u + 0.5 * s.normal());
  }
  return y;
}

std::string data_file(const std::vector<double>& y) { return std::to_string(steps) + "\n" + rows_text({y}); }

// The Kalman likelihood's minimum by Newton's method on central differences.
parameters kalman_estimates(const std::vector<double>& y) {
  parameters p = {0.0, -1.0, -1.0};
  const double h = 1e-4;
  const auto f = [&](parameters x) { return kalman_nll(y, x); };
  for (int it = 0; it < 50; ++it) {
    double g[3];
    double H[3][3];
    for (int i = 0; i < 3; ++i) {
      parameters up = p, down = p;
      up[i] += h;
      down[i] -= h;
      g[i] = (f(up) - f(down)) / (2.0 * h);
      for (int j = 0; j < 3; ++j) {
        parameters pp = p, pm = p, mp = p, mm = p;
        pp[i] += h, pp[j] += h;
        pm[i] += h, pm[j] -= h;
        mp[i] -= h, mp[j] += h;
        mm[i] -= h, mm[j] -= h;
        H[i][j] = (f(pp) - f(pm) - f(mp) + f(mm)) / (4.0 * h * h);
      }
    }
    // Solve H d = g by Gaussian elimination (H is 3 x 3 and positive definite near the minimum).
    double a[3][4];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a[i][j] = H[i][j];
      a[i][3] = g[i];
    }
    for (int k = 0; k < 3; ++k) {
      for (int i = k + 1; i < 3; ++i) {
        const double m = a[i][k] / a[k][k];
        for (int j = k; j < 4; ++j) a[i][j] -= m * a[k][j];
      }
    }
    double d[3];
    for (int i = 2; i >= 0; --i) {
      d[i] = a[i][3];
      for (int j = i + 1; j < 3; ++j) d[i] -= a[i][j] * d[j];
      d[i] /= a[i][i];
    }
    for (int i = 0; i < 3; ++i) p[i] -= d[i];
  }
  return p;
}

class RandomWalk : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("random_walk.dat", data_file(y));
  }
  std::vector<double> y;
};

TEST_F(RandomWalk, HessianIsBandedAndObjectiveIsTheKalmanLikelihood) {
  model_in_process<model_parameters> m("random_walk");
  ASSERT_EQ(m.nfixed, 3);
  for (const parameters& p : {parameters{0.5, std::log(0.3), std::log(0.5)},
                              parameters{0.0, -0.5, -1.5}, parameters{1.0, -2.0, 0.2}}) {
    EXPECT_NEAR(m.objective({p[0], p[1], p[2]}), kalman_nll(y, p), 1e-8);
  }
  const laplace_approximation_calculator& c = *m.model->lapprox;
  EXPECT_EQ(c.hesstype, 3);
  EXPECT_EQ(c.bandwidth, 2);
}

TEST_F(RandomWalk, GradientAgreesWithCentralDifferencesOfTheObjective) {
  model_in_process<model_parameters> m("random_walk");
  const std::vector<double> x = {0.4, -1.0, -0.8};
  std::vector<double> g;
  m.objective(x, &g);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// The model is Gaussian: the normal approximation at the mode is the
// posterior itself, so every importance sample has the same value and the
// estimate is the exact likelihood, whatever the draws, with its gradient.
class RandomWalkImportanceSampling : public RandomWalk,
                                     public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RandomWalkImportanceSampling, EstimateIsTheKalmanLikelihood) {
  model_in_process<model_parameters> m("random_walk", GetParam());
  const parameters p = {0.4, -1.0, -0.8};
  const std::vector<double> x = {p[0], p[1], p[2]};
  std::vector<double> g;
  EXPECT_NEAR(m.objective(x, &g), kalman_nll(y, p), 1e-8);
  EXPECT_EQ(m.model->lapprox->hesstype, 3);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// The band's own estimate, and the grouped one on the band written out in
// full, with room options and without (the fit then makes its own room).
INSTANTIATE_TEST_SUITE_P(Estimates, RandomWalkImportanceSampling,
                         ::testing::Values(std::vector<std::string>{"-mno", "1000", "-is", "30"},
                                           std::vector<std::string>{"-mno", "41000", "-ams", "40000000",
                                                                    "-is", "30", "-isf", "3"},
                                           std::vector<std::string>{"-is", "30"},
                                           std::vector<std::string>{"-is", "30", "-isf", "3"}));

TEST_F(RandomWalk, FitFindsTheKalmanMaximumLikelihoodEstimates) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", RANDOM_WALK_PROGRAM, "random_walk",
      {"-crit", "1e-8", "-nohess"}, "", {{"random_walk.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> par = r.par_values("random_walk.par");
  ASSERT_EQ(par.size(), 3u + steps);
  const parameters best = kalman_estimates(y);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(par[i], best[i], 1e-5) << "parameter " << i + 1;
}

}  // namespace

namespace {

// Grouped sampling from the 95/5 mixture of normals of variances 1 and 9
// (no option asks for it, so the test sets the flag and draws the samples).
// The model being Gaussian, a sample eps has f = f(uhat) + |eps|^2 / 2, so
// it weighs exp(-r) with r = |eps|^2 / 2 + sum_i log q(eps_i),
// q(e) = 0.95 exp(-e^2 / 2) + (0.05 / 3) exp(-e^2 / 18), and the estimate is
// the Kalman likelihood less the log of the mean weight.
TEST_F(RandomWalk, GroupedSamplesFromTheNormalMixtureAreWeighedByTheMixturesDensity) {
  model_in_process<model_parameters> m("random_walk", {"-is", "30", "-isf", "3"});
  laplace_approximation_calculator& c = *m.model->lapprox;
  c.is_mixture_flag = 1;
  simulation s(5);
  std::vector<double> r;
  for (int k = 1; k <= 30; ++k) {
    double rk = 0.0;
    for (int i = 1; i <= steps; ++i) {
      const double e = s.uniform() < 0.95 ? s.normal() : 3.0 * s.normal();
      c.epsilon(k, i) = e;
      rk += 0.5 * e * e + std::log(0.95 * std::exp(-0.5 * e * e) + (0.05 / 3.0) * std::exp(-e * e / 18.0));
    }
    r.push_back(rk);
  }
  const double rmin = *std::min_element(r.begin(), r.end());
  double mean_weight = 0.0;
  for (double rk : r) mean_weight += std::exp(rmin - rk) / 30.0;
  const parameters p = {0.4, -1.0, -0.8};
  const std::vector<double> x = {p[0], p[1], p[2]};
  std::vector<double> g;
  EXPECT_NEAR(m.objective(x, &g), kalman_nll(y, p) + rmin - std::log(mean_weight), 1e-8);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

}  // namespace
