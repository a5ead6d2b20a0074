// random_walk, banded (tridiagonal) and Gaussian: every estimate it has is
// exact, the Kalman filter's likelihood; Gauss-Hermite integration, which
// works on block-diagonal Hessians only, stops.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../random_walk/kalman_filter.hpp"

namespace random_walk_cells {
#include "random_walk_model.hpp"
}  // namespace random_walk_cells

namespace estimate_table {
namespace {

const std::array<double, 3> p = {0.5, -1.2, -0.7};  // mu, log_sd_walk, log_sd_obs

// The seed is fixed, so the data file and the Kalman reference, which each call this function, get
// the same 15 observations. Each step draws the walk's increment first and the observation's noise
// second; swapping them changes the series.
std::vector<double> walk() {
  laplace_test::simulation s(5);
  std::vector<double> y;
  double u = 0.0;
  for (int t = 0; t < 15; ++t) {
    u += 0.3 * s.normal();
    y.push_back(0.5 + u + 0.5 * s.normal());
  }
  return y;
}

double objective(const options& args) {
  const std::vector<double> y = walk();
  program_test::write_file("random_walk.dat", std::to_string(y.size()) + "\n" + laplace_test::rows_text({y}));
  return objective_of<random_walk_cells::model_parameters>("random_walk", args, {p[0], p[1], p[2]});
}

// The joint density is Gaussian, so the importance weights are all equal and 40 draws carry no
// sampling error. That is why sampling can share the 1e-8 of the other estimates.
cell exact(options args) {
  return {"random_walk", std::move(args), objective,
          [] { return reference{laplace_test::kalman_nll(walk(), p), 1e-8}; }, ""};
}

INSTANTIATE_TEST_SUITE_P(RandomWalk, ValueCell,
                         ::testing::Values(exact(laplace()), exact(sampling(40)),
                                           exact(grouped_sampling(40, 4)), exact(sparse()),
                                           exact(sparse_sampling(40)),
                                           exact(quadrature_and_sampling(5, 40))),
                         cell_name<cell>);

// No reference is given, as the run ends with the message before there is a value to compare.
INSTANTIATE_TEST_SUITE_P(
    RandomWalk, StoppingCell,
    ::testing::Values(cell{"random_walk", quadrature(5), objective, nullptr, quadrature_unavailable("banded")}),
    cell_name<cell>);

}  // namespace
}  // namespace estimate_table
