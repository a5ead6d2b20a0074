// crossed_effects, full and Gaussian: every estimate it has is exact, the
// marginal normal likelihood of the whole table, with the dense Hessian and
// with the sparse one (-shess); Gauss-Hermite integration stops.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../crossed_effects/crossed_marginal.hpp"

namespace crossed_effects_cells {
#include "crossed_effects_model.hpp"
}  // namespace crossed_effects_cells

namespace estimate_table {
namespace {

const std::array<double, 4> p = {1.0, -1.2, -0.4, -0.9};  // mu, log_sd, log_sd_row, log_sd_col

laplace_test::table cells() {
  laplace_test::simulation s(43);
  laplace_test::table y(4, std::vector<double>(3));
  for (auto& row : y) {
    const double a = 0.7 * s.normal();
    for (double& v : row) v = 1.0 + a + 0.3 * s.normal();
  }
  for (int j = 0; j < 3; ++j) {
    const double b = 0.4 * s.normal();
    for (auto& row : y) row[j] += b;
  }
  return y;
}

double objective(const options& args) {
  program_test::write_file("crossed_effects.dat", "4\n3\n" + laplace_test::rows_text(cells()));
  return objective_of<crossed_effects_cells::model_parameters>("crossed_effects", args, {p[0], p[1], p[2], p[3]});
}

cell exact(options args) {
  return {"crossed_effects", std::move(args), objective,
          [] { return reference{laplace_test::crossed_marginal_nll(cells(), p), 1e-8}; }, ""};
}

cell stopping(options args, const char* layout) {
  return {"crossed_effects", std::move(args), objective, nullptr, quadrature_unavailable(layout)};
}

INSTANTIATE_TEST_SUITE_P(CrossedEffects, ValueCell,
                         ::testing::Values(exact(laplace()), exact(sampling(40)),
                                           exact(grouped_sampling(40, 4)), exact(sparse()),
                                           exact(sparse_sampling(40)),
                                           exact(quadrature_and_sampling(5, 40))),
                         cell_name<cell>);

INSTANTIATE_TEST_SUITE_P(CrossedEffects, StoppingCell,
                         ::testing::Values(stopping(quadrature(5), "full"),
                                           stopping({"-gh", "5", "-shess"}, "sparse full")),
                         cell_name<cell>);

}  // namespace
}  // namespace estimate_table
