// The cells the models with a quadratic prior share: the prior couples all
// their random effects, so their Hessian is full; importance sampling does
// not take the prior's terms into its sampling density yet and stops, and
// Gauss-Hermite integration, which needs a block-diagonal Hessian, stops.
#pragma once

#include "estimate_cells.hpp"

namespace estimate_table {

inline std::vector<cell> prior_model_cells(const std::string& model, std::function<double(const options&)> objective,
                                           std::function<reference()> laplace_value) {
  const std::string priors = "Importance sampling of a model with quadratic priors is not available yet\n";
  std::vector<cell> cells = {{model, laplace(), objective, laplace_value, ""},
                             {model, sparse(), objective, laplace_value, ""},
                             {model, quadrature(5), objective, nullptr, quadrature_unavailable("full")}};
  for (const options& o : {sampling(40), grouped_sampling(40, 4), sparse_sampling(40), quadrature_and_sampling(5, 40)}) {
    cells.push_back({model, o, objective, nullptr, priors});
  }
  return cells;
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
