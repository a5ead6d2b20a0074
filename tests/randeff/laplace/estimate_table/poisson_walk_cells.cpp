// poisson_walk, banded (tridiagonal) and not Gaussian (40 counts along a
// walk): the Laplace cells against the approximation at the exact mode;
// importance sampling within four standard errors of the test's own sampled
// integral of many more draws; Gauss-Hermite integration stops.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../poisson_walk/poisson_walk_laplace.hpp"
#include "../sampled_integral.hpp"

namespace poisson_walk_cells {
#include "poisson_walk_model.hpp"
}  // namespace poisson_walk_cells

namespace estimate_table {
namespace {

using namespace laplace_test;

constexpr int draws = 8000;
const std::array<double, 2> p = {0.5, -0.5};  // mu, log_sd

std::vector<double> counts() {
  simulation s(19);
  std::vector<double> y;
  double u = 0.0;
  for (int t = 0; t < 40; ++t) {
    u += 0.3 * s.normal();
    y.push_back(s.poisson(std::exp(0.5 + u)));
  }
  return y;
}

void write_data() {
  const std::vector<double> y = counts();
  write_file("poisson_walk.dat", std::to_string(y.size()) + "\n" + rows_text({y}));
}

double objective(const options& args) {
  write_data();
  return objective_of<poisson_walk_cells::model_parameters>("poisson_walk", args, {p[0], p[1]});
}

void gradient(const options& args) {
  write_data();
  expect_gradient_of<poisson_walk_cells::model_parameters>("poisson_walk", args, {p[0], p[1]});
}

reference laplace_value() { return {laplace_of(counts(), p), 1e-8}; }

constexpr int reference_draws = 200000;
reference sampled() {
  const std::vector<double> y = counts();
  const joint_density g{y, p[0], std::exp(p[1])};
  const std::vector<double> mode = walk_mode(g);
  const std::vector<double> d = g.diagonal(mode);
  matrix h(d.size(), std::vector<double>(d.size(), 0.0));
  for (std::size_t t = 0; t < d.size(); ++t) {
    h[t][t] = d[t];
    if (t > 0) h[t][t - 1] = h[t - 1][t] = g.off_diagonal();
  }
  const sampled_integral s = sample_integral([&](const std::vector<double>& u) { return g.value(u); }, mode, h,
                                             reference_draws, 67);
  return {s.nll, 4.0 * std::sqrt(s.relative_variance * (1.0 / draws + 1.0 / reference_draws))};
}

cell with(options args, std::function<reference()> expected) {
  return {"poisson_walk", std::move(args), objective, std::move(expected), ""};
}

INSTANTIATE_TEST_SUITE_P(
    PoissonWalk, ValueCell,
    ::testing::Values(with(laplace(), laplace_value), with(sparse(), laplace_value), with(sampling(draws), sampled),
                      with(grouped_sampling(draws, 4), sampled), with(sparse_sampling(draws), sampled),
                      with(quadrature_and_sampling(5, draws), sampled)),
    cell_name<cell>);

INSTANTIATE_TEST_SUITE_P(
    PoissonWalk, StoppingCell,
    ::testing::Values(cell{"poisson_walk", quadrature(5), objective, nullptr, quadrature_unavailable("banded")}),
    cell_name<cell>);

// The banded Laplace approximation and banded sampling.
INSTANTIATE_TEST_SUITE_P(PoissonWalk, GradientCell,
                         ::testing::Values(gradient_cell{"poisson_walk", laplace(), gradient},
                                           gradient_cell{"poisson_walk", sampling(50), gradient}),
                         cell_name<gradient_cell>);

// The tolerance of the sampled cells is finer than the Laplace
// approximation's error, so a sampling option that went unread would show.
TEST(PoissonWalkReference, SamplingToleranceIsFinerThanTheLaplaceError) {
  const reference s = sampled();
  EXPECT_GT(std::fabs(laplace_value().value - s.value), s.tolerance);
}

}  // namespace
}  // namespace estimate_table
