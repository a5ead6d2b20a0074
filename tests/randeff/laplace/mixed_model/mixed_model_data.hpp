// The data of the linear mixed model tests: 30 groups of 10 responses,
// simulated with mu 1.5, a random intercept's standard deviation 0.5 and a
// residual one 0.8, and the data file the model programs read.
#pragma once

#include <string>
#include <vector>

#include "../linear_mixed_reference.hpp"
#include "../random_effects_fixture.hpp"

namespace laplace_test {

constexpr int groups = 30;
constexpr int per_group = 10;

inline table simulate() {
  simulation s(7);
  table y;
  for (int i = 0; i < groups; ++i) {
    const double u = 0.5 * s.normal();
    std::vector<double> row;
    for (int j = 0; j < per_group; ++j) row.push_back(1.5 + u + 0.8 * s.normal());
    y.push_back(row);
  }
  return y;
}

inline std::string data_file(const table& y) {
  return std::to_string(groups) + "\n" + std::to_string(per_group) + "\n" + rows_text(y);
}

}  // namespace laplace_test
