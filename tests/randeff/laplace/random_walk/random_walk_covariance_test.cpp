// The ".std" report of the random walk, whose random effects' Hessian is
// banded, against the joint covariance of fixed and random effects from the
// model's closed forms: with D the differences u(t) - u(t - 1) (u(0) = 0),
// H = D'D / tau2 + I / s2 is the random effects' Hessian, the mode is
// H^-1 (y - mu) / s2 and, the approximation being exact, the marginal
// negative log-likelihood is g(uhat) + log det H / 2 - (T / 2) log 2 pi.
#include <filesystem>
#include <quillet.hpp>

#include "../joint_covariance.hpp"
#include "../random_effects_fixture.hpp"
#include "program_runner.hpp"
#include "random_walk_model.hpp"

namespace {

using namespace laplace_test;

constexpr int steps = 40;

std::vector<double> simulate_walk() {
  simulation s(13);
  std::vector<double> y;
  double u = 0.0;
  for (int t = 0; t < steps; ++t) {
    u += 0.3 * s.normal();
    y.push_back(1.0 + u + 0.6 * s.normal());
  }
  return y;
}

std::string walk_data(const std::vector<double>& y) {
  return std::to_string(steps) + "\n" + rows_text({y});
}

struct walk_closed_form {
  double nll;
  std::vector<double> mode;
  matrix conditional_covariance;
};

// x = (mu, log_sd_walk, log_sd_obs).
walk_closed_form walk_at(const std::vector<double>& y, const point& x) {
  const double tau2 = std::exp(2.0 * x[1]);
  const double s2 = std::exp(2.0 * x[2]);
  matrix h(steps, std::vector<double>(steps, 0.0));
  for (int t = 0; t < steps; ++t) {
    // D'D: 2 on the diagonal but 1 at the last step, -1 beside it.
    h[t][t] = (t + 1 < steps ? 2.0 : 1.0) / tau2 + 1.0 / s2;
    if (t + 1 < steps) h[t][t + 1] = h[t + 1][t] = -1.0 / tau2;
  }
  const matrix hinv = inverse(h);
  walk_closed_form c;
  c.mode.assign(steps, 0.0);
  for (int t = 0; t < steps; ++t)
    for (int k = 0; k < steps; ++k) c.mode[t] += hinv[t][k] * (y[k] - x[0]) / s2;
  const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
  double g = 0.0;
  double previous = 0.0;
  for (int t = 0; t < steps; ++t) {
    const double w = c.mode[t] - previous;
    const double r = y[t] - x[0] - c.mode[t];
    g += 0.5 * w * w / tau2 + x[1] + 0.5 * r * r / s2 + x[2] + 2.0 * half_log_two_pi;
    previous = c.mode[t];
  }
  c.nll = g + 0.5 * log_det_spd(h) - steps * half_log_two_pi;
  c.conditional_covariance = hinv;
  return c;
}

class RandomWalkCovariance : public program_test::with_empty_registries {};

TEST_F(RandomWalkCovariance, ReportHoldsTheStandardDeviationsOfTheJointCovariance) {
  const std::vector<double> y = simulate_walk();
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", RANDOM_WALK_PROGRAM, "random_walk",
      {"-crit", "1e-8"}, "", {{"random_walk.dat", walk_data(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has("random_walk.luu"));
  const std::vector<double> par = r.par_values("random_walk.par");
  ASSERT_EQ(par.size(), 3u + steps);
  const point xhat(par.begin(), par.begin() + 3);
  const std::vector<double> expected =
      joint_standard_deviations([&](const point& x) { return walk_at(y, x).nll; },
                                [&](const point& x) { return walk_at(y, x).mode; },
                                walk_at(y, xhat).conditional_covariance, xhat);
  expect_report_holds(r.text("random_walk.std"), expected);
}

}  // namespace
