// linear_mixed, block-diagonal and Gaussian: every estimate is exact, since
// the importance weights and the quadrature's integrands are constant, so
// every cell is the closed-form marginal likelihood.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../mixed_model/mixed_model_data.hpp"

namespace linear_mixed_cells {
#include "linear_mixed_model.hpp"
}  // namespace linear_mixed_cells

namespace estimate_table {
namespace {

const std::vector<double> x = {1.2, -0.1, -0.6};  // mu, log_sigma, log_tau

double objective(const options& args) {
  program_test::write_file("linear_mixed.dat", laplace_test::data_file(laplace_test::simulate()));
  return objective_of<linear_mixed_cells::model_parameters>("linear_mixed", args, x);
}

reference closed_form() {
  return {linear_mixed_reference::marginal_nll(laplace_test::simulate(), x[0], x[1], x[2]), 1e-8};
}

cell exact(options args) { return {"linear_mixed", std::move(args), objective, closed_form, ""}; }

INSTANTIATE_TEST_SUITE_P(LinearMixed, ValueCell,
                         ::testing::Values(exact(laplace()), exact(sampling(40)),
                                           exact(grouped_sampling(40, 4)), exact(quadrature(5)),
                                           exact(sparse()), exact(sparse_sampling(40)),
                                           exact(quadrature_and_sampling(5, 40))),
                         cell_name<cell>);

}  // namespace
}  // namespace estimate_table
