// The Laplace approximation of a model with crossed random row and column
// effects, whose random effects' Hessian is full: it is exact here, so the
// objective is the marginal normal likelihood of the whole table, computed
// densely in the test (covariance s2 I + sr2 R R' + sc2 C C', its Cholesky
// factor, log-determinant and quadratic form); its gradient against central
// differences of the calculator's own objective; and a fit of the model
// program, whose gradient at the estimates of that dense likelihood is zero.
#include "../random_effects_fixture.hpp"

#include <quillet.hpp>

#include <array>
#include <filesystem>

#include "crossed_effects_model.hpp"
#include "crossed_marginal.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

constexpr int rows = 6;
constexpr int cols = 5;
using parameters = std::array<double, 4>;  // mu, log_sd, log_sd_row, log_sd_col

table simulate() {
  simulation s(41);
  std::vector<double> a(rows), b(cols);
  for (double& v : a) v = 0.7 * s.normal();
  for (double& v : b) v = 0.4 * s.normal();
  table y(rows, std::vector<double>(cols));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) y[i][j] = 1.0 + a[i] + b[j] + 0.3 * s.normal();
  }
  return y;
}

std::string data_file(const table& y) {
  return std::to_string(rows) + "\n" + std::to_string(cols) + "\n" + rows_text(y);
}

class CrossedEffects : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("crossed_effects.dat", data_file(y));
  }
  table y;
};

TEST_F(CrossedEffects, HessianIsFullAndObjectiveIsTheMarginalLikelihood) {
  model_in_process<model_parameters> m("crossed_effects");
  ASSERT_EQ(m.nfixed, 4);
  for (const parameters& p : {parameters{1.0, std::log(0.3), std::log(0.7), std::log(0.4)},
                              parameters{0.2, -0.5, 0.3, -2.0}}) {
    EXPECT_NEAR(m.objective({p[0], p[1], p[2], p[3]}), crossed_marginal_nll(y, p), 1e-8);
  }
  const laplace_approximation_calculator& c = *m.model->lapprox;
  EXPECT_EQ(c.hesstype, 4);
  EXPECT_EQ(c.bandwidth, rows + cols);
}

TEST_F(CrossedEffects, GradientAgreesWithCentralDifferencesOfTheObjective) {
  model_in_process<model_parameters> m("crossed_effects");
  const std::vector<double> x = {0.8, -1.0, -0.5, -0.9};
  std::vector<double> g;
  m.objective(x, &g);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// The model is Gaussian: the normal approximation at the mode is the
// posterior itself, so every importance sample has the same value and the
// estimate is the exact likelihood, whatever the draws, with its gradient.
class CrossedEffectsImportanceSampling
    : public CrossedEffects,
      public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(CrossedEffectsImportanceSampling, EstimateIsTheMarginalLikelihood) {
  model_in_process<model_parameters> m("crossed_effects", GetParam());
  const parameters p = {0.8, -1.0, -0.5, -0.9};
  const std::vector<double> x = {p[0], p[1], p[2], p[3]};
  std::vector<double> g;
  EXPECT_NEAR(m.objective(x, &g), crossed_marginal_nll(y, p), 1e-8);
  EXPECT_EQ(m.model->lapprox->hesstype, 4);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

// The full Hessian's estimate and the grouped one.
INSTANTIATE_TEST_SUITE_P(Estimates, CrossedEffectsImportanceSampling,
                         ::testing::Values(std::vector<std::string>{"-is", "30"},
                                           std::vector<std::string>{"-is", "30", "-isf", "3"}));

TEST_F(CrossedEffects, FitEndsWhereTheDenseLikelihoodIsStationary) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", CROSSED_EFFECTS_PROGRAM, "crossed_effects",
      {"-crit", "1e-8", "-nohess"}, "", {{"crossed_effects.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> par = r.par_values("crossed_effects.par");
  ASSERT_EQ(par.size(), 4u + rows + cols);
  const parameters est = {par[0], par[1], par[2], par[3]};
  for (int i = 0; i < 4; ++i) {
    const double h = 1e-5;
    parameters up = est, down = est;
    up[i] += h;
    down[i] -= h;
    EXPECT_NEAR((crossed_marginal_nll(y, up) - crossed_marginal_nll(y, down)) / (2.0 * h), 0.0, 1e-5)
        << "parameter " << i + 1;
  }
}

}  // namespace
