// poisson_correlated, counts with a quadratic prior (full Hessian): the
// Laplace cells against the approximation at the exact mode; the other
// methods stop (prior_cells.hpp).
#include "estimate_cells.hpp"
#include "model_headers.hpp"

#include "../poisson_prior/correlated_counts_laplace.hpp"
#include "prior_cells.hpp"

namespace poisson_correlated_cells {
#include "poisson_correlated_model.hpp"
}  // namespace poisson_correlated_cells

namespace estimate_table {
namespace {

using namespace laplace_test;

const point x = {0.9, -0.7, 0.5};  // b0, log_tau, atanh_rho

// Six groups of four counts of mean about 3, correlated from group to group.
table counts() {
  simulation s(23);
  table y;
  double u = 0.0;
  for (int i = 0; i < 6; ++i) {
    u = 0.5 * u + 0.4 * s.normal();
    std::vector<double> row;
    for (int j = 0; j < 4; ++j) row.push_back(s.poisson(std::exp(1.0 + u)));
    y.push_back(row);
  }
  return y;
}

double objective(const options& args) {
  write_file("poisson_correlated.dat", "6\n4\n" + rows_text(counts()));
  return objective_of<poisson_correlated_cells::model_parameters>("poisson_correlated", args, x);
}

reference laplace_value() { return {correlated_counts_laplace(counts(), x).value, 1e-8}; }

const std::vector<cell> cells = prior_model_cells("poisson_correlated", objective, laplace_value);

INSTANTIATE_TEST_SUITE_P(PoissonCorrelated, ValueCell, ::testing::ValuesIn(value_cells(cells)),
                         cell_name<cell>);
INSTANTIATE_TEST_SUITE_P(PoissonCorrelated, StoppingCell, ::testing::ValuesIn(stopping_cells(cells)),
                         cell_name<cell>);

}  // namespace
}  // namespace estimate_table
