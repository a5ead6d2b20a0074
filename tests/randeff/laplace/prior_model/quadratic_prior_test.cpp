// A model whose random effects have a quadratic (multivariate normal) prior:
// the whole random-effects Hessian without a detection evaluation, the
// Laplace objective against the closed-form marginal likelihood, its
// gradient against central differences of that, importance sampling of the
// same integral, and the ".std" report of a fit against the joint
// covariance of fixed and random effects.
#include <cmath>
#include <filesystem>
#include <memory>
#include <quillet.hpp>

#include "correlated_intercepts_closed_form.hpp"
#include "correlated_intercepts_model.hpp"
#include "fatal_expect.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

class QuadraticPrior : public correlated_intercepts_data {};

const std::vector<point> points = {{1.2, -0.8, -0.5, 0.4}, {0.7, -1.1, -0.9, -0.3}};

TEST_F(QuadraticPrior, MakesTheHessianFullWithoutDetection) {
  model_in_process<model_parameters> m("correlated_intercepts");
  ASSERT_EQ(m.nfixed, 4);
  m.objective(points[0]);
  EXPECT_EQ(m.model->lapprox->hesstype, 4);
  EXPECT_FALSE(std::filesystem::exists("callset.rpt"));
}

TEST_F(QuadraticPrior, ObjectiveIsTheExactMarginalLikelihood) {
  model_in_process<model_parameters> m("correlated_intercepts");
  for (const point& x : points) EXPECT_NEAR(m.objective(x), correlated_at(y, x).nll, 1e-8);
}

// Importance sampling draws around the mode from the normal whose precision
// is the whole random-effects Hessian, the prior's precision included. For
// this Gaussian model that is the random effects' exact conditional
// distribution: every sample has the same weight, and the estimate is the
// marginal likelihood whatever the draws. A prior makes the Hessian full and
// dense, -shess or not, and the grouped estimate takes the same road.
class QuadraticPriorSampling : public correlated_intercepts_data,
                               public ::testing::WithParamInterface<std::vector<std::string>> {};

// The standard error of -log mean_k r_k from the normalised weights w_k of
// the samples: var(r) / (N mean(r)^2) = sum_k w_k^2 - 1 / N.
double standard_error(const laplace_approximation_calculator& calc) {
  const dvector& w = *calc.importance_sampling_weights;
  double squares = 0.0;
  for (int k = w.indexmin(); k <= w.indexmax(); ++k) squares += w(k) * w(k);
  return std::sqrt(std::fmax(0.0, squares - 1.0 / (w.indexmax() - w.indexmin() + 1)));
}

TEST_P(QuadraticPriorSampling, EstimateIsTheMarginalLikelihoodAndItsGradientIsItsOwn) {
  model_in_process<model_parameters> m("correlated_intercepts", GetParam());
  for (const point& x : points) {
    std::vector<double> g;
    const double f = m.objective(x, &g);
    const laplace_approximation_calculator& calc = *m.model->lapprox;
    ASSERT_EQ(calc.hesstype, 4);
    EXPECT_EQ(calc.sparse_hessian, nullptr);
    const double se = standard_error(calc);
    EXPECT_LT(se, 1e-6);
    EXPECT_NEAR(f, correlated_at(y, x).nll, 4.0 * se + 1e-8);
    // The draws are fixed by the seed, so the estimate is a smooth function
    // of the fixed effects.
    expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Estimates, QuadraticPriorSampling,
    ::testing::Values(std::vector<std::string>{"-is", "40", "20261228"},
                      std::vector<std::string>{"-is", "40", "20261228", "-isf", "4"},
                      std::vector<std::string>{"-is", "40", "20261228", "-shess"}));

TEST_F(QuadraticPrior, GradientAgreesWithCentralDifferencesOfTheMarginalLikelihood) {
  model_in_process<model_parameters> m("correlated_intercepts");
  for (const point& x : points) {
    std::vector<double> g;
    m.objective(x, &g);
    const std::vector<double> d =
        central_differences_of([&](const point& at) { return correlated_at(y, at).nll; }, x);
    expect_gradient_matches_differences(g, d, 1e-6);
  }
}

TEST_F(QuadraticPrior, ReportHoldsTheStandardDeviationsOfTheJointCovariance) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", CORRELATED_INTERCEPTS_PROGRAM,
      "correlated_intercepts", {"-crit", "1e-8"}, "",
      {{"correlated_intercepts.dat", correlated_data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has("correlated_intercepts.luu"));
  const std::vector<double> par = r.par_values("correlated_intercepts.par");
  ASSERT_EQ(par.size(), 4u + prior_groups);
  const point xhat(par.begin(), par.begin() + 4);
  // The fit reaches the closed form's minimum.
  const std::vector<double> uhat = correlated_at(y, xhat).mode;
  for (int k = 0; k < prior_groups; ++k) EXPECT_NEAR(par[4 + k], uhat[k], 1e-5);

  const std::vector<double> expected =
      joint_standard_deviations([&](const point& x) { return correlated_at(y, x).nll; },
                                [&](const point& x) { return correlated_at(y, x).mode; },
                                correlated_at(y, xhat).conditional_covariance, xhat);
  expect_report_holds(r.text("correlated_intercepts.std"), expected);
}

TEST_F(QuadraticPrior, StopsOnTooManyPriorsAndOnAPriorWithoutItsCovariance) {
  model_in_process<model_parameters> m("correlated_intercepts");
  random_effects_vector& u = m.model->u;
  EXPECT_FATAL(
      {
        std::unique_ptr<quadratic_prior[]> priors(
            new quadratic_prior[quadratic_prior::max_num_quadratic_prior + 1]);
        for (int i = 0; i <= quadratic_prior::max_num_quadratic_prior; ++i) {
          priors[i].allocate(u, "prior");
        }
      },
      1, "Too many quadratic priors: at most 100 are allowed\n");
  // The model's own prior before any evaluation has kept its covariance.
  EXPECT_FATAL(quadratic_prior::get_M_calculations(), 1,
               "A quadratic prior was not given its covariance in the objective\n");
}

}  // namespace
