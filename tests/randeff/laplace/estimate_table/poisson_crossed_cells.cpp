// poisson_crossed, full and not Gaussian (3 x 3 counts of mean about 1.9):
// the Laplace cells against the approximation at the exact mode, with the
// dense Hessian and the sparse one; importance sampling within four
// standard errors of the test's own sampled integral of many more draws,
// and with the sparse Hessian the same estimate as with the dense one from
// the same draws; Gauss-Hermite integration stops.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../poisson_crossed/crossed_counts_laplace.hpp"
#include "../sampled_integral.hpp"

namespace poisson_crossed_cells {
#include "poisson_crossed_model.hpp"
}  // namespace poisson_crossed_cells

namespace estimate_table {
namespace {

using namespace laplace_test;

constexpr int draws = 10000;
const point x = {-1.0, -0.8, -0.8};  // mu, log_sd_row, log_sd_col

table counts() {
  simulation s(59);
  std::vector<double> a(3), b(3);
  for (double& v : a) v = 0.5 * s.normal();
  for (double& v : b) v = 0.4 * s.normal();
  table y(3, std::vector<double>(3));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) y[i][j] = s.poisson(std::exp(0.5 + a[i] + b[j]));
  }
  return y;
}

void write_data() {
  write_file("poisson_crossed.dat", "3\n3\n" + rows_text(counts()));
}

double objective(const options& args) {
  write_data();
  return objective_of<poisson_crossed_cells::model_parameters>("poisson_crossed", args, x);
}

void gradient(const options& args) {
  write_data();
  expect_gradient_of<poisson_crossed_cells::model_parameters>("poisson_crossed", args, x);
}

reference laplace_value() { return {crossed_counts{counts(), x}.laplace(), 1e-8}; }

// The test's own estimate has a standard error of its own, far below the cell's.
constexpr int reference_draws = 400000;
sampled_integral reference_integral() {
  const table y = counts();
  const crossed_counts model{y, x};
  matrix h;
  const std::vector<double> mode = model.mode(h);
  return sample_integral([&](const std::vector<double>& u) { return model.joint_nll(u); }, mode, h,
                         reference_draws, 61);
}
reference sampled() {
  const sampled_integral s = reference_integral();
  return {s.nll, 4.0 * std::sqrt(s.relative_variance * (1.0 / draws + 1.0 / reference_draws))};
}

cell with(options args, std::function<reference()> expected) {
  return {"poisson_crossed", std::move(args), objective, std::move(expected), ""};
}

cell stopping(options args, const char* layout) {
  return {"poisson_crossed", std::move(args), objective, nullptr, quadrature_unavailable(layout)};
}

INSTANTIATE_TEST_SUITE_P(
    PoissonCrossed, ValueCell,
    ::testing::Values(with(laplace(), laplace_value), with(sparse(), laplace_value), with(sampling(draws), sampled),
                      with(grouped_sampling(draws, 4), sampled), with(sparse_sampling(draws), sampled),
                      with(quadrature_and_sampling(5, draws), sampled)),
    cell_name<cell>);

INSTANTIATE_TEST_SUITE_P(PoissonCrossed, StoppingCell,
                         ::testing::Values(stopping(quadrature(5), "full"),
                                           stopping({"-gh", "5", "-shess"}, "sparse full")),
                         cell_name<cell>);

// The sparse Laplace approximation, and sampling with the dense Hessian, the
// sparse one and in groups of draws.
INSTANTIATE_TEST_SUITE_P(PoissonCrossed, GradientCell,
                         ::testing::Values(gradient_cell{"poisson_crossed", sparse(), gradient},
                                           gradient_cell{"poisson_crossed", sampling(50), gradient},
                                           gradient_cell{"poisson_crossed", sparse_sampling(50), gradient},
                                           gradient_cell{"poisson_crossed", grouped_sampling(50, 5), gradient}),
                         cell_name<gradient_cell>);

class PoissonCrossedSampling : public program_test::with_empty_registries {};

// The sparse Hessian is another layout of the same matrix: from the same
// draws the estimate is the same.
TEST_F(PoissonCrossedSampling, SparseHessianGivesTheDenseEstimateFromTheSameDraws) {
  const double dense = objective(sampling(draws));
  program_test::reset_model_registries();
  EXPECT_NEAR(objective(sparse_sampling(draws)), dense, 1e-10);
}

// The tolerance of the sampled cells is finer than the Laplace
// approximation's error, so a sampling option that went unread would show.
TEST(PoissonCrossedReference, SamplingToleranceIsFinerThanTheLaplaceError) {
  const reference s = sampled();
  EXPECT_GT(std::fabs(laplace_value().value - s.value), s.tolerance);
}

}  // namespace
}  // namespace estimate_table
