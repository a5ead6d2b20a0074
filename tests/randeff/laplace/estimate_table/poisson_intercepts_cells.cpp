// poisson_intercepts, block-diagonal and not Gaussian: the Laplace cells
// against the formula at each group's exact mode, Gauss-Hermite integration
// against each group's integral by adaptive quadrature, and importance
// sampling within four standard errors of that integral. The groups are
// small (four counts of mean about 0.6) so that the importance weights have a
// finite variance: the data's curvature stays below the prior's.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../group_integrals.hpp"
#include "../poisson_data.hpp"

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

struct groups_summary {
  double laplace = 0.0;
  double integral = 0.0;
  double variance_sum = 0.0;   // sum of the groups' relative variances
  double joint_variance = 1.0; // of the product of the groups' weights, less 1 at the end
};

groups_summary summary() {
  const poisson_data d = data();
  groups_summary s;
  for (int i = 0; i < n; ++i) {
    const group_mode m = mode_of_group(d.x[i], d.y[i], x[0], x[1], log_tau);
    EXPECT_LT(m.curvature, 2.0 * std::exp(-2.0 * log_tau)) << "group " << i + 1 << "'s weights have no variance";
    const auto g = [&](double u) { return group_nll(d.x[i], d.y[i], x[0], x[1], log_tau, u); };
    const group_integral q = integrate_group(g, m.uhat, m.curvature);
    s.laplace += g(m.uhat) + 0.5 * std::log(m.curvature) - 0.5 * std::log(2.0 * M_PI);
    s.integral += q.nll;
    s.variance_sum += q.relative_variance;
    s.joint_variance *= 1.0 + q.relative_variance;
  }
  s.joint_variance -= 1.0;
  return s;
}

cell with(options args, std::function<reference()> expected) {
  return {"poisson_intercepts", std::move(args), objective, std::move(expected), ""};
}

// The sampled estimate averages each group's weights on its own, so its
// variance is the sum of the groups' over the number of draws.
reference laplace_value() { return {summary().laplace, 1e-8}; }
reference integral() { return {summary().integral, 1e-6}; }
reference sampled() {
  const groups_summary s = summary();
  return {s.integral, 4.0 * std::sqrt(s.variance_sum / draws)};
}
// The grouped estimate averages the products of all groups' weights.
reference sampled_jointly() {
  const groups_summary s = summary();
  return {s.integral, 4.0 * std::sqrt(s.joint_variance / draws)};
}

INSTANTIATE_TEST_SUITE_P(PoissonIntercepts, ValueCell,
                         ::testing::Values(with(laplace(), laplace_value), with(sparse(), laplace_value),
                                           with(quadrature(20), integral),
                                           with(sampling(draws), sampled),
                                           with(grouped_sampling(draws, 4), sampled_jointly),
                                           with(sparse_sampling(draws), sampled),
                                           with(quadrature_and_sampling(20, draws), sampled)),
                         cell_name<cell>);

// The quadrature of one random effect a call.
INSTANTIATE_TEST_SUITE_P(PoissonIntercepts, GradientCell,
                         ::testing::Values(gradient_cell{"poisson_intercepts", quadrature(5), gradient}),
                         cell_name<gradient_cell>);

// The Laplace and the sampled estimates differ by far more than the
// tolerances above, so a sampling option that went unread would show.
TEST(PoissonInterceptsReference, SamplingToleranceIsFinerThanTheLaplaceError) {
  const groups_summary s = summary();
  EXPECT_GT(std::fabs(s.laplace - s.integral), 4.0 * std::sqrt(s.joint_variance / draws));
}

}  // namespace
}  // namespace estimate_table
