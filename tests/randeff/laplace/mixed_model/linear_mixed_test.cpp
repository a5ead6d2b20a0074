// The Laplace approximation of a linear mixed model, where it is exact:
// against the closed-form marginal likelihood of each group's compound-
// symmetric normal distribution, its gradient against central differences of
// the calculator's own objective, and a fit of the model program against
// the closed-form maximum likelihood estimates.
#include "../random_effects_fixture.hpp"

#include <quillet.hpp>

#include <filesystem>

#include "linear_mixed_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

constexpr int groups = 30;
constexpr int per_group = 10;

table simulate() {
  simulation s(7);
  table y;
  for (int i = 0; i < groups; ++i) {
    const double u = 0.5 * s.normal();
    std::vector<double> row;
    for (int j = 0; j < per_group; ++j) row.push_back(1.5 + u + 0.8 * s.normal());
    y.push_back(row);
  }
  return y;
}

std::string data_file(const table& y) {
  return std::to_string(groups) + "\n" + std::to_string(per_group) + "\n" + rows_text(y);
}

// -log of group i's density: y_i ~ N(mu 1, s2 I + t2 1 1'), whose covariance
// has determinant s2^(n-1) (s2 + n t2) and inverse (I - t2/(s2 + n t2) 1 1') / s2.
double marginal_nll(const table& y, double mu, double log_sigma, double log_tau) {
  const double s2 = std::exp(2.0 * log_sigma);
  const double t2 = std::exp(2.0 * log_tau);
  const double n = per_group;
  double f = 0.0;
  for (const auto& row : y) {
    double sum = 0.0;
    double sum2 = 0.0;
    for (double v : row) {
      sum += v - mu;
      sum2 += (v - mu) * (v - mu);
    }
    f += 0.5 * n * std::log(2.0 * M_PI) + 0.5 * ((n - 1.0) * std::log(s2) + std::log(s2 + n * t2)) +
         0.5 * (sum2 - t2 / (s2 + n * t2) * sum * sum) / s2;
  }
  return f;
}

class LinearMixedModel : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("linear_mixed.dat", data_file(y));
  }
  table y;
};

TEST_F(LinearMixedModel, ObjectiveIsTheExactMarginalLikelihood) {
  model_in_process<model_parameters> m("linear_mixed");
  ASSERT_EQ(m.nfixed, 3);
  for (const std::vector<double>& x : {std::vector<double>{1.2, -0.1, -0.6},
                                       std::vector<double>{2.0, 0.3, 0.4}}) {
    EXPECT_NEAR(m.objective(x), marginal_nll(y, x[0], x[1], x[2]), 1e-8);
  }
}

TEST_F(LinearMixedModel, GradientAgreesWithCentralDifferencesOfTheObjective) {
  model_in_process<model_parameters> m("linear_mixed");
  const std::vector<double> x = {1.2, -0.1, -0.6};
  std::vector<double> g;
  m.objective(x, &g);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

TEST_F(LinearMixedModel, FitFindsTheClosedFormMaximumLikelihoodEstimates) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", LINEAR_MIXED_PROGRAM, "linear_mixed",
      {"-crit", "1e-8"}, "", {{"linear_mixed.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has("linear_mixed.std"));
  const std::vector<double> par = r.par_values("linear_mixed.par");
  ASSERT_EQ(par.size(), 3u + groups);

  // Balanced groups: mu is the grand mean, s2 the within-group mean square
  // and s2 + n t2 the between-group sum of squares over the number of groups.
  const double n = per_group;
  double grand = 0.0;
  for (const auto& row : y)
    for (double v : row) grand += v;
  grand /= groups * n;
  double within = 0.0;
  double between = 0.0;
  for (const auto& row : y) {
    double mean = 0.0;
    for (double v : row) mean += v / n;
    for (double v : row) within += (v - mean) * (v - mean);
    between += n * (mean - grand) * (mean - grand);
  }
  const double s2 = within / (groups * (n - 1.0));
  const double t2 = (between / groups - s2) / n;
  ASSERT_GT(t2, 0.0);
  EXPECT_NEAR(par[0], grand, 1e-5);
  EXPECT_NEAR(par[1], 0.5 * std::log(s2), 1e-5);
  EXPECT_NEAR(par[2], 0.5 * std::log(t2), 1e-5);
  // Each random effect is its conditional mean given the data.
  double mean1 = 0.0;
  for (double v : y[0]) mean1 += v / n;
  EXPECT_NEAR(par[3], n * t2 / (s2 + n * t2) * (mean1 - grand), 1e-5);
}

}  // namespace
