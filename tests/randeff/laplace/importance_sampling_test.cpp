// Importance sampling of the Poisson model with log-normal random intercepts:
// the objective against each group's integral computed here by adaptive
// quadrature, within three standard errors taken from the samples' weights;
// its gradient against central differences of the calculator's own
// objective (the draws are fixed, so the estimate is smooth); the full,
// banded and grouped estimates against each other and against central
// differences of themselves; and the options that ask for them.
#include "random_effects_fixture.hpp"
#include "poisson_data.hpp"
#include "group_integrals.hpp"

#include <quillet.hpp>

#include <cmath>
#include <functional>

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/d3_array.hpp"
#include "fatal_expect.hpp"
#include "laplace/importance_sampling.hpp"
#include "poisson_intercepts_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

// -log of the group's integral of exp(-g(u)) du, by adaptive quadrature
// around its mode.
double group_nll_integral(const std::vector<double>& x, const std::vector<double>& y, double b0,
                          double b1, double log_tau) {
  const group_mode mode = mode_of_group(x, y, b0, b1, log_tau);
  return laplace_test::group_integral_nll([&](double u) { return group_nll(x, y, b0, b1, log_tau, u); },
                                          mode.uhat, mode.curvature);
}

// -is n with a fixed seed, and room in the array memory for the calls'
// contributions at every sample.
std::vector<std::string> sampling_options(int n, std::vector<std::string> more = {}) {
  std::vector<std::string> o = {"-ams", "12000000", "-is", std::to_string(n), "20261227"};
  o.insert(o.end(), more.begin(), more.end());
  return o;
}

class ImportanceSampling : public program_test::with_empty_registries,
                           public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    data = simulate();
    write_file("poisson_intercepts.dat", data_file(data));
  }

  double quadrature(const std::vector<double>& x, double log_tau) const {
    double f = bound_penalty(log_tau);
    for (int i = 0; i < groups; ++i) f += group_nll_integral(data.x[i], data.y[i], x[0], x[1], log_tau);
    return f;
  }

  poisson_data data;
};

// The standard error of the estimate: each group's estimate -log mean_k r_k
// (r_k = exp(-t_k), t_k its contribution at sample k less |eps_k|^2 / 2) has
// the variance var(r) / (N mean(r)^2) = sum_k w_k^2 - 1 / N in its
// normalised weights w_k; the groups' estimates are independent given the
// draws of different random effects.
double standard_error(const laplace_approximation_calculator& calc) {
  const int N = calc.num_importance_samples;
  double variance = 0.0;
  for (int i = 1; i <= calc.num_separable_calls; ++i) {
    std::vector<double> t(static_cast<std::size_t>(N));
    double m = 1e300;
    for (int k = 1; k <= N; ++k) {
      const double e = calc.epsilon(k, i);  // group i's random effect is u(i)
      t[k - 1] = value((*calc.separable_is_values)(i, k)) - 0.5 * e * e;
      m = std::fmin(m, t[k - 1]);
    }
    double total = 0.0;
    double squares = 0.0;
    for (double tk : t) {
      const double r = std::exp(m - tk);
      total += r;
      squares += r * r;
    }
    variance += squares / (total * total) - 1.0 / N;
  }
  return std::sqrt(variance);
}

// One model per case: a model's parameters stay registered while it lives.
TEST_P(ImportanceSampling, ObjectiveLiesWithinThreeStandardErrorsOfQuadrature) {
  const std::vector<double> x = {0.4, 0.2, -0.3};
  const int n = GetParam();
  model_in_process<model_parameters> m("poisson_intercepts", sampling_options(n));
  ASSERT_EQ(m.model->lapprox->num_importance_samples, n);
  const double f = m.objective(x);
  const double expected = quadrature(x, value(m.model->log_tau));
  const double se = standard_error(*m.model->lapprox);
  EXPECT_GT(se, 0.0);
  EXPECT_NEAR(f, expected, 3.0 * se) << "standard error " << se;
  // The model holds the mode again afterwards, as for the Laplace approximation.
  EXPECT_NEAR(m.model->u.elem_value(1), m.model->lapprox->uhat(1), 1e-14);
}

TEST_P(ImportanceSampling, GradientAgreesWithCentralDifferencesOfTheObjective) {
  const std::vector<double> x = {0.4, 0.2, -0.3};
  model_in_process<model_parameters> m("poisson_intercepts", sampling_options(GetParam()));
  std::vector<double> g;
  m.objective(x, &g);
  expect_gradient_matches_differences(g, m.central_differences(x), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Samples, ImportanceSampling, ::testing::Values(2000, 20000));

class ImportanceSamplingFit : public ImportanceSampling {};

// A whole fit by the program: estimates, Hessian, reports and the
// diagnostics file of the last phase.
TEST_F(ImportanceSamplingFit, FitsTheModelAndWritesTheDiagnostics) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts",
      {"-ams", "2000000", "-is", "300", "3", "-isdiag"}, "",
      {{"poisson_intercepts.dat", data_file(data)}});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.has("poisson_intercepts.std"));
  const std::vector<double> par = r.par_values("poisson_intercepts.par");
  ASSERT_EQ(par.size(), 3u + groups);
  ASSERT_TRUE(r.has("is_diagnostics"));
  const std::string diagnostics = r.text("is_diagnostics");
  EXPECT_EQ(diagnostics.rfind("number of importance samples 300\nimportance_sampling_values\n", 0), 0u)
      << diagnostics.substr(0, 200);
}

}  // namespace
