// The Laplace approximation of a linear mixed model, where it is exact:
// against the closed-form marginal likelihood of each group's compound-
// symmetric normal distribution, its gradient against central differences of
// the calculator's own objective, and a fit of the model program against
// the closed-form maximum likelihood estimates.
#include "../random_effects_fixture.hpp"

#include <quillet.hpp>

#include <filesystem>

#include "linear_mixed_closed_form.hpp"
#include "linear_mixed_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

class LinearMixedModel : public linear_mixed_data {};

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

  const std::vector<double> theta = linear_mixed_reference::estimates(y);
  ASSERT_TRUE(std::isfinite(theta[2]));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(par[k], theta[k], 1e-5) << k;
  // Each random effect is its conditional mean given the data.
  EXPECT_NEAR(par[3], linear_mixed_reference::conditional_mean(y[0], theta[0], theta[1], theta[2]), 1e-5);
}

TEST_F(LinearMixedModel, OnlyTheFirstSearchForTheModeSweeps) {
  // The objective is quadratic in the random effects: from the first mode
  // on, one Newton step from the last mode finds the next, and no search
  // after the first runs the quasi-Newton sweeps, which report their
  // largest gradient component.
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", LINEAR_MIXED_PROGRAM, "linear_mixed", {"-nohess"}, "",
      {{"linear_mixed.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  std::size_t sweeps = 0;
  for (std::size_t at = r.out.find("inner maxg"); at != std::string::npos; at = r.out.find("inner maxg", at + 1)) {
    ++sweeps;
  }
  EXPECT_GE(sweeps, 1u);
  EXPECT_LE(sweeps, 2u) << r.out;
  const std::vector<double> theta = linear_mixed_reference::estimates(y);
  const std::vector<double> par = r.par_values("linear_mixed.par");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(par[k], theta[k], 1e-5) << k;
}

}  // namespace
