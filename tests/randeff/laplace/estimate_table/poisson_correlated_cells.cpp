// poisson_correlated, counts with a quadratic prior (full Hessian): the
// Laplace cells against the approximation at the exact mode, the sampled
// ones within four standard errors of the test's own sampled integral of
// many more draws; Gauss-Hermite integration stops (prior_cells.hpp).
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../poisson_prior/correlated_counts_laplace.hpp"
#include "../sampled_integral.hpp"
#include "prior_cells.hpp"

namespace poisson_correlated_cells {
#include "poisson_correlated_model.hpp"
}  // namespace poisson_correlated_cells

namespace estimate_table {
namespace {

using namespace laplace_test;

const point x = {0.9, -0.7, 0.5};  // b0, log_tau, atanh_rho

// Six groups of four counts of mean about 3, correlated from group to group.
table counts() {
  simulation s(23);
  table y;
  double u = 0.0;
  for (int i = 0; i < 6; ++i) {
    u = 0.5 * u + 0.4 * s.normal();
    std::vector<double> row;
    for (int j = 0; j < 4; ++j) row.push_back(s.poisson(std::exp(1.0 + u)));
    y.push_back(row);
  }
  return y;
}

void write_data() { write_file("poisson_correlated.dat", "6\n4\n" + rows_text(counts())); }

double objective(const options& args) {
  write_data();
  return objective_of<poisson_correlated_cells::model_parameters>("poisson_correlated", args, x);
}

reference laplace_value() { return {correlated_counts_laplace(counts(), x).value, 1e-8}; }

constexpr int draws = 4000;
constexpr int reference_draws = 400000;

reference sampled() {
  const table y = counts();
  const correlated_counts_result at = correlated_counts_laplace(y, x);
  const matrix m = correlated_counts_covariance(static_cast<int>(y.size()), x);
  const matrix q = inverse(m);
  const sampled_integral s = sample_integral(
      [&](const std::vector<double>& u) { return correlated_counts_g(y, x, u, m, q); }, at.mode, at.hessian,
      reference_draws, 67);
  return {s.nll, 4.0 * std::sqrt(s.relative_variance * (1.0 / draws + 1.0 / reference_draws))};
}

const std::vector<cell> cells = prior_model_cells("poisson_correlated", objective, laplace_value, sampled, draws);

INSTANTIATE_TEST_SUITE_P(PoissonCorrelated, ValueCell, ::testing::ValuesIn(value_cells(cells)),
                         cell_name<cell>);
INSTANTIATE_TEST_SUITE_P(PoissonCorrelated, StoppingCell, ::testing::ValuesIn(stopping_cells(cells)),
                         cell_name<cell>);

void gradient(const options& args) {
  write_data();
  expect_gradient_of<poisson_correlated_cells::model_parameters>("poisson_correlated", args, x);
}

// The Laplace approximation, whose central differences need every
// evaluation's mode to rounding (its log-determinant moves with the mode to
// first order); sampling, plain and in groups of draws, where the prior's
// precision moves with the fixed effects.
INSTANTIATE_TEST_SUITE_P(PoissonCorrelated, GradientCell,
                         ::testing::Values(gradient_cell{"poisson_correlated", laplace(), gradient},
                                           gradient_cell{"poisson_correlated", sampling(50), gradient},
                                           gradient_cell{"poisson_correlated", grouped_sampling(50, 5), gradient}),
                         cell_name<gradient_cell>);

// The Laplace approximation is close here (counts of mean about 3), closer
// than the sampled cells' tolerance, so these show that sampling was done:
// the estimate is not the Laplace value.
class PoissonCorrelatedSampling : public program_test::with_empty_registries {};

TEST_F(PoissonCorrelatedSampling, EstimateIsNotTheLaplaceApproximation) {
  EXPECT_GT(std::fabs(objective(sampling(draws)) - laplace_value().value), 1e-4);
}

}  // namespace
}  // namespace estimate_table
