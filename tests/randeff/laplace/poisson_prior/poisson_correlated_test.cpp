// Poisson counts with correlated log-normal group effects (a quadratic
// prior), whose random-effects Hessian changes with the random effects, so
// the mode's dependence on the fixed effects enters the Laplace gradient
// through the prior too. The objective against the Laplace approximation
// computed here in doubles (Newton's method over all effects, then the
// formula), its gradient against central differences of that, and the
// ".std" report of a fit against the joint covariance from the same
// computation.
#include <cstdint>
#include <filesystem>
#include <string>
#include <quillet.hpp>

#include "../joint_covariance.hpp"
#include "../random_effects_fixture.hpp"
#include "correlated_counts_laplace.hpp"
#include "poisson_correlated_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

constexpr int groups = 8;
constexpr int per_group = 5;

table simulate(std::uint64_t seed = 23) {
  simulation s(seed);
  table y;
  double u = 0.0;
  for (int i = 0; i < groups; ++i) {
    u = 0.5 * u + 0.4 * s.normal();
    std::vector<double> row;
    for (int j = 0; j < per_group; ++j) row.push_back(s.poisson(std::exp(1.0 + u)));
    y.push_back(row);
  }
  return y;
}

std::string data_file(const table& y) {
  return std::to_string(groups) + "\n" + std::to_string(per_group) + "\n" + rows_text(y);
}

class PoissonWithPrior : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("poisson_correlated.dat", data_file(y));
  }
  table y;
};

const std::vector<point> points = {{0.9, -0.7, 0.5}, {1.3, -1.2, -0.2}};

TEST_F(PoissonWithPrior, ObjectiveIsTheLaplaceApproximation) {
  model_in_process<model_parameters> m("poisson_correlated");
  ASSERT_EQ(m.nfixed, 3);
  for (const point& x : points) EXPECT_NEAR(m.objective(x), correlated_counts_laplace(y, x).value, 1e-8);
}

TEST_F(PoissonWithPrior, GradientAgreesWithCentralDifferencesOfTheApproximation) {
  model_in_process<model_parameters> m("poisson_correlated");
  for (const point& x : points) {
    std::vector<double> g;
    m.objective(x, &g);
    const std::vector<double> d =
        central_differences_of([&](const point& at) { return correlated_counts_laplace(y, at).value; }, x);
    expect_gradient_matches_differences(g, d, 1e-6);
  }
}

TEST_F(PoissonWithPrior, ReportHoldsTheStandardDeviationsOfTheJointCovariance) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", POISSON_CORRELATED_PROGRAM, "poisson_correlated",
      {"-crit", "1e-8"}, "", {{"poisson_correlated.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> par = r.par_values("poisson_correlated.par");
  ASSERT_EQ(par.size(), 3u + groups);
  const point xhat(par.begin(), par.begin() + 3);
  const correlated_counts_result at_estimate = correlated_counts_laplace(y, xhat);
  for (int k = 0; k < groups; ++k) EXPECT_NEAR(par[3 + k], at_estimate.mode[k], 1e-6);

  const std::vector<double> expected =
      joint_standard_deviations([&](const point& x) { return correlated_counts_laplace(y, x).value; },
                                [&](const point& x) { return correlated_counts_laplace(y, x).mode; },
                                at_estimate.conditional_covariance, xhat);
  expect_report_holds(r.text("poisson_correlated.std"), expected);
}

// Data sets simulated from the model's own design fit from the default
// start (every parameter 0, far from counts of mean about 3, where the
// search for the mode takes many Newton steps) to a stationary point of the
// approximation computed here. (Of the seeds 1 to 11, those left out give
// data whose estimate lies on the edge, the group effects' variance going
// to 0 and their correlation to 1, where there is no stationary point.)
TEST_F(PoissonWithPrior, FitsFromTheDefaultStartOnDataOfItsOwnDesign) {
  for (std::uint64_t seed : {23, 2, 3, 4, 6, 7, 8, 10, 11}) {
    SCOPED_TRACE(seed);
    const table data = simulate(seed);
    const program_runner::run_result r = program_runner::run_program(
        std::filesystem::current_path() / ("seed" + std::to_string(seed)), POISSON_CORRELATED_PROGRAM,
        "poisson_correlated", {"-crit", "1e-8", "-nohess"}, "",
        {{"poisson_correlated.dat", data_file(data)}});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> par = r.par_values("poisson_correlated.par");
    ASSERT_EQ(par.size(), 3u + groups);
    const std::vector<double> d = central_differences_of(
        [&](const point& at) { return correlated_counts_laplace(data, at).value; },
        point(par.begin(), par.begin() + 3));
    for (double slope : d) EXPECT_NEAR(slope, 0.0, 1e-4) << par[0] << ' ' << par[1] << ' ' << par[2];
  }
}

}  // namespace
