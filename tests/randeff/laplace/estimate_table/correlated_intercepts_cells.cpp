// correlated_intercepts, Gaussian with a quadratic prior (full Hessian): the
// Laplace and sampled cells are exact (the sampling density is the random
// effects' conditional distribution, so every weight is the same), the
// closed-form marginal likelihood; Gauss-Hermite integration stops
// (prior_cells.hpp).
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../prior_model/correlated_intercepts_closed_form.hpp"
#include "prior_cells.hpp"

namespace correlated_intercepts_cells {
#include "correlated_intercepts_model.hpp"
}  // namespace correlated_intercepts_cells

namespace estimate_table {
namespace {

const laplace_test::point x = {1.2, -0.8, -0.5, 0.4};  // mu, log_sigma, log_tau, atanh_rho

double objective(const options& args) {
  program_test::write_file("correlated_intercepts.dat",
                           laplace_test::correlated_data_file(laplace_test::simulate_correlated()));
  return objective_of<correlated_intercepts_cells::model_parameters>("correlated_intercepts", args, x);
}

reference closed_form() { return {laplace_test::correlated_at(laplace_test::simulate_correlated(), x).nll, 1e-8}; }

const std::vector<cell> cells = prior_model_cells("correlated_intercepts", objective, closed_form, closed_form, 40);

INSTANTIATE_TEST_SUITE_P(CorrelatedIntercepts, ValueCell, ::testing::ValuesIn(value_cells(cells)),
                         cell_name<cell>);
INSTANTIATE_TEST_SUITE_P(CorrelatedIntercepts, StoppingCell, ::testing::ValuesIn(stopping_cells(cells)),
                         cell_name<cell>);

}  // namespace
}  // namespace estimate_table
