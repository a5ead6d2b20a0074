// The cells of a block-diagonal model whose groups are independent: what
// they compare with is summed over the groups (the Laplace terms and each
// group's integral by quadrature), and the standard error of a sampled
// estimate follows from each group's relative variance of the weights.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../group_integrals.hpp"
#include "estimate_cells.hpp"

namespace estimate_table {

struct independent_groups {
  double laplace = 0.0;
  double integral = 0.0;
  double variance_sum = 0.0;      // of the groups' relative variances
  double variance_product = 1.0;  // of 1 + each

  void add(double group_laplace, const laplace_test::group_integral& q) {
    laplace += group_laplace;
    integral += q.nll;
    variance_sum += q.relative_variance;
    variance_product *= 1.0 + q.relative_variance;
  }
  // Block-diagonal sampling averages each group's weights on its own: the
  // groups' estimates are independent.
  double sampled_error(int draws) const { return std::sqrt(variance_sum / draws); }
  // Grouped sampling averages the products of all groups' weights.
  double jointly_sampled_error(int draws) const { return std::sqrt((variance_product - 1.0) / draws); }
};

// The model's value cells: the Laplace ones (also with -shess, which a
// block-diagonal Hessian ignores), Gauss-Hermite integration with the nodes
// given (its error there below 1e-6), and every kind of sampling with the
// draws given, within four standard errors.
inline std::vector<cell> independent_group_cells(const std::string& model,
                                                 const std::function<double(const options&)>& objective,
                                                 const std::function<independent_groups()>& sums, int nodes,
                                                 int draws) {
  const auto laplace_value = [sums] { return reference{sums().laplace, 1e-8}; };
  const auto integral = [sums] { return reference{sums().integral, 1e-6}; };
  const auto sampled = [sums, draws] {
    const independent_groups s = sums();
    return reference{s.integral, 4.0 * s.sampled_error(draws)};
  };
  const auto sampled_jointly = [sums, draws] {
    const independent_groups s = sums();
    return reference{s.integral, 4.0 * s.jointly_sampled_error(draws)};
  };
  return {{model, laplace(), objective, laplace_value, ""},
          {model, sparse(), objective, laplace_value, ""},
          {model, quadrature(nodes), objective, integral, ""},
          {model, sampling(draws), objective, sampled, ""},
          {model, grouped_sampling(draws, 4), objective, sampled_jointly, ""},
          {model, sparse_sampling(draws), objective, sampled, ""},
          {model, quadrature_and_sampling(nodes, draws), objective, sampled, ""}};
}

// The sampled cells' tolerance is finer than the Laplace approximation's
// error, so a sampling option that went unread would show.
inline void expect_sampling_tolerance_below_laplace_error(const independent_groups& s, int draws) {
  EXPECT_GT(std::fabs(s.laplace - s.integral), 4.0 * s.jointly_sampled_error(draws));
}

}  // namespace estimate_table
