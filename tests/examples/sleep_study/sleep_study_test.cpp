// The sleep-study model at its estimate: its objective against the exact
// Gaussian marginal likelihood, computed subject by subject here (each
// subject's reaction times are normal with mean b0 + b1 d and covariance
// Z S Z' + sigma^2 I, Z = [1 d]), and its gradient within the convergence
// criterion; a data file without subjects is refused.
#include "../example_fit.hpp"
#include "fatal_expect.hpp"
#include "sleep_study_model.hpp"

namespace {

using laplace_test::model_in_process;

// -log N(y; m, C) for the n x n covariance C, by its Cholesky factor.
double gaussian_nll(std::vector<double> C, const std::vector<double>& r, int n) {
  double log_det = 0.0;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) C[j * n + j] -= C[j * n + k] * C[j * n + k];
    C[j * n + j] = std::sqrt(C[j * n + j]);
    log_det += 2.0 * std::log(C[j * n + j]);
    for (int i = j + 1; i < n; ++i) {
      for (int k = 0; k < j; ++k) C[i * n + j] -= C[i * n + k] * C[j * n + k];
      C[i * n + j] /= C[j * n + j];
    }
  }
  // z = L^-1 r; the quadratic form is z'z.
  std::vector<double> z(r);
  double q = 0.0;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) z[i] -= C[i * n + k] * z[k];
    z[i] /= C[i * n + i];
    q += z[i] * z[i];
  }
  return 0.5 * (n * std::log(2.0 * M_PI) + log_det + q);
}

double marginal_nll(const model_parameters& m, const std::vector<double>& x) {
  const double b0 = x[0], b1 = x[1], sigma = std::exp(x[2]);
  const double sd0 = std::exp(x[3]), sd1 = std::exp(x[4]), rho = std::tanh(x[5]);
  const int n = m.ndays;
  double f = 0.0;
  for (int i = 1; i <= m.nsubjects; ++i) {
    std::vector<double> C(static_cast<std::size_t>(n * n));
    std::vector<double> r(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      const double dj = m.days(j + 1);
      r[j] = m.reaction(i, j + 1) - b0 - b1 * dj;
      for (int k = 0; k < n; ++k) {
        const double dk = m.days(k + 1);
        C[j * n + k] = sd0 * sd0 + rho * sd0 * sd1 * (dj + dk) + sd1 * sd1 * dj * dk +
                       (j == k ? sigma * sigma : 0.0);
      }
    }
    f += gaussian_nll(C, r, n);
  }
  return f;
}

class SleepStudy : public example_test::example_fit {
 protected:
  SleepStudy() : example_fit("sleep_study") {}
};

TEST_F(SleepStudy, ObjectiveAtTheEstimateIsTheExactMarginalLikelihood) {
  const std::vector<double> x = estimate({"-nohess"}, 6);
  model_in_process<model_parameters> m("sleep_study");
  ASSERT_EQ(m.nfixed, 6);
  expect_objective_at_estimate(m, x, marginal_nll(*m.model, x));
}

TEST_F(SleepStudy, RefusesADataFileWithoutSubjects) {
  program_test::write_file("sleep_study.dat", "0\n10\n0 1 2 3 4 5 6 7 8 9\n");
  EXPECT_FATAL(model_in_process<model_parameters>("sleep_study"), 1,
               "Error -- the data file must give at least one subject and one day\n");
}

}  // namespace
