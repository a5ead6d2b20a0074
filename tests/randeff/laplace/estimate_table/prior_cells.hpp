// The cells the models with a quadratic prior share: the prior couples all
// their random effects, so their Hessian is full and dense (-shess or not);
// importance sampling takes the prior's precision into its sampling density
// and its dependence on the fixed effects into the gradient, and Gauss-Hermite
// integration, which needs a block-diagonal Hessian, stops.
#pragma once

#include "estimate_cells.hpp"

namespace estimate_table {

inline std::vector<cell> prior_model_cells(const std::string& model, std::function<double(const options&)> objective,
                                           std::function<reference()> laplace_value,
                                           std::function<reference()> sampled_value, int draws) {
  return {{model, laplace(), objective, laplace_value, ""},
          {model, sparse(), objective, laplace_value, ""},
          {model, quadrature(5), objective, nullptr, quadrature_unavailable("full")},
          {model, sampling(draws), objective, sampled_value, ""},
          {model, grouped_sampling(draws, 4), objective, sampled_value, ""},
          {model, sparse_sampling(draws), objective, sampled_value, ""},
          {model, quadrature_and_sampling(5, draws), objective, sampled_value, ""}};
}

// The value cells and the stopping cells among them.
inline std::vector<cell> cells_where(const std::vector<cell>& cells, bool stops) {
  std::vector<cell> kind;
  for (const cell& c : cells) {
    if (c.message.empty() != stops) kind.push_back(c);
  }
  return kind;
}
inline std::vector<cell> value_cells(const std::vector<cell>& cells) { return cells_where(cells, false); }
inline std::vector<cell> stopping_cells(const std::vector<cell>& cells) { return cells_where(cells, true); }

}  // namespace estimate_table
