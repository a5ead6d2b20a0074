// poisson_slopes, block-diagonal with two random effects in each call (and
// a call with none): the Laplace cells against the approximation at each
// group's exact mode, Gauss-Hermite integration over node pairs against each
// group's two-dimensional integral by a trapezoid rule, and importance
// sampling within four standard errors of that integral. The groups are
// small (three counts of mean about 0.6) so that the importance weights
// have a finite variance: the data's curvature stays below the prior's.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../../quadrature/random_slopes/slopes_group.hpp"
#include "../poisson_data.hpp"
#include "independent_groups.hpp"

namespace poisson_slopes_cells {
#include "poisson_slopes_model.hpp"
}  // namespace poisson_slopes_cells

namespace estimate_table {
namespace {

using namespace laplace_test;

constexpr int n = 8;
constexpr int draws = 4000;
const std::vector<double> x = {-0.5, 0.3, -1.0, -1.0};  // b0, b1, log_sd_u, log_sd_v

poisson_data data() { return simulate({n, 3, -0.5, 0.3, 0.4, 0.3, 13}); }

void write_data() {
  write_file("poisson_slopes.dat", data_file(data()));
}

double objective(const options& args) {
  write_data();
  return objective_of<poisson_slopes_cells::model_parameters>("poisson_slopes", args, x);
}

void gradient(const options& args) {
  write_data();
  expect_gradient_of<poisson_slopes_cells::model_parameters>("poisson_slopes", args, x);
}

// b1's prior is a call of its own, with no random effects.
independent_groups summary() {
  const poisson_data d = data();
  const double prior = 0.005 * x[1] * x[1];
  independent_groups s{prior, prior};
  for (int i = 0; i < n; ++i) {
    const slopes_group group{d.x[i], d.y[i], x[0], x[1], x[2], x[3]};
    const slopes_group::mode_point m = group.mode();
    // The data's part of the curvature (its trace bounds it) below the
    // prior's precision in every direction.
    const double pu = std::exp(-2.0 * x[2]), pv = std::exp(-2.0 * x[3]);
    EXPECT_LT(m.d[2] - pu + m.d[4] - pv, std::fmin(pu, pv)) << "group " << i + 1 << "'s weights may have no variance";
    s.add(group.laplace(), group.integral());
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(PoissonSlopes, ValueCell,
                         ::testing::ValuesIn(independent_group_cells("poisson_slopes", objective, summary, 12, draws)),
                         cell_name<cell>);

// Block-diagonal sampling and the quadrature over node pairs.
INSTANTIATE_TEST_SUITE_P(PoissonSlopes, GradientCell,
                         ::testing::Values(gradient_cell{"poisson_slopes", sampling(50), gradient},
                                           gradient_cell{"poisson_slopes", quadrature(5), gradient}),
                         cell_name<gradient_cell>);

TEST(PoissonSlopesReference, SamplingToleranceIsFinerThanTheLaplaceError) {
  expect_sampling_tolerance_below_laplace_error(summary(), draws);
}

}  // namespace
}  // namespace estimate_table
