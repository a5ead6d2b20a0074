// poisson_intercepts, block-diagonal and not Gaussian: the Laplace cells
// against the formula at each group's exact mode, Gauss-Hermite integration
// against each group's integral by adaptive quadrature, and importance
// sampling within four standard errors of that integral. The groups are
// small (four counts of mean about 0.6) so that the importance weights have a
// finite variance: the data's curvature stays below the prior's.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../poisson_data.hpp"
#include "independent_groups.hpp"

namespace poisson_intercepts_cells {
#include "poisson_intercepts_model.hpp"
}  // namespace poisson_intercepts_cells

namespace estimate_table {
namespace {

using namespace laplace_test;

constexpr int n = 10;
constexpr int draws = 4000;
// b0, b1 and log_tau's variable, 0 at the centre of its bounds (-5, 3): the
// model value -1, where the bound penalty is 0.
const std::vector<double> x = {-0.5, 0.3, 0.0};
constexpr double log_tau = -1.0;

poisson_data data() { return simulate({n, 4, -0.5, 0.3, 0.4, 0.0, 29}); }

void write_data() {
  write_file("poisson_intercepts.dat", data_file(data()));
}

double objective(const options& args) {
  write_data();
  return objective_of<poisson_intercepts_cells::model_parameters>("poisson_intercepts", args, x);
}

void gradient(const options& args) {
  write_data();
  expect_gradient_of<poisson_intercepts_cells::model_parameters>("poisson_intercepts", args, x);
}

independent_groups summary() {
  const poisson_data d = data();
  independent_groups s;
  for (int i = 0; i < n; ++i) {
    const group_mode m = mode_of_group(d.x[i], d.y[i], x[0], x[1], log_tau);
    // Else the weights' variance is infinite (and its integral would not end).
    if (m.curvature >= 2.0 * std::exp(-2.0 * log_tau)) {
      ADD_FAILURE() << "group " << i + 1 << "'s weights have no variance";
      return s;
    }
    const auto g = [&](double u) { return group_nll(d.x[i], d.y[i], x[0], x[1], log_tau, u); };
    s.add(g(m.uhat) + 0.5 * std::log(m.curvature) - 0.5 * std::log(2.0 * M_PI), integrate_group(g, m.uhat, m.curvature));
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(PoissonIntercepts, ValueCell,
                         ::testing::ValuesIn(independent_group_cells("poisson_intercepts", objective, summary, 20,
                                                                     draws)),
                         cell_name<cell>);

// The quadrature of one random effect a call.
INSTANTIATE_TEST_SUITE_P(PoissonIntercepts, GradientCell,
                         ::testing::Values(gradient_cell{"poisson_intercepts", quadrature(5), gradient}),
                         cell_name<gradient_cell>);

TEST(PoissonInterceptsReference, SamplingToleranceIsFinerThanTheLaplaceError) {
  expect_sampling_tolerance_below_laplace_error(summary(), draws);
}

}  // namespace
}  // namespace estimate_table
