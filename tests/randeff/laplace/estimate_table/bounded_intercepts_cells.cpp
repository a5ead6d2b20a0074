// bounded_intercepts, the linear mixed model with bounded random effects:
// its Laplace approximation is exact (it integrates over the model values),
// so the Laplace cells are the closed form; importance sampling and
// Gauss-Hermite integration draw in the minimiser's coordinates and stop.
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../mixed_model/mixed_model_data.hpp"

namespace bounded_intercepts_cells {
#include "bounded_intercepts_model.hpp"
}  // namespace bounded_intercepts_cells

namespace estimate_table {
namespace {

const std::vector<double> x = {1.2, -0.1, -0.6};  // mu, log_sigma, log_tau

double objective(const options& args) {
  program_test::write_file("bounded_intercepts.dat", laplace_test::data_file(laplace_test::simulate()));
  return objective_of<bounded_intercepts_cells::model_parameters>("bounded_intercepts", args, x);
}

reference closed_form() {
  return {linear_mixed_reference::marginal_nll(laplace_test::simulate(), x[0], x[1], x[2]), 1e-8};
}

cell exact(options args) { return {"bounded_intercepts", std::move(args), objective, closed_form, ""}; }
cell stopping(options args) {
  return {"bounded_intercepts", std::move(args), objective, nullptr,
          "can't do importance sampling with bounded random effects at present\n"};
}

INSTANTIATE_TEST_SUITE_P(BoundedIntercepts, ValueCell, ::testing::Values(exact(laplace()), exact(sparse())),
                         cell_name<cell>);

INSTANTIATE_TEST_SUITE_P(BoundedIntercepts, StoppingCell,
                         ::testing::Values(stopping(sampling(40)), stopping(grouped_sampling(40, 4)),
                                           stopping(quadrature(5)), stopping(sparse_sampling(40)),
                                           stopping(quadrature_and_sampling(5, 40))),
                         cell_name<cell>);

}  // namespace
}  // namespace estimate_table
