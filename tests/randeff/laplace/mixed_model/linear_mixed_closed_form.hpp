// The linear mixed model's closed forms over its test data (the reference
// formulas of linear_mixed_reference.hpp at the data of mixed_model_data.hpp)
// and a fixture that writes the data file.
#pragma once

#include <vector>

#include "mixed_model_data.hpp"

namespace laplace_test {

using linear_mixed_reference::marginal_nll;

// Each group's random effect given its data.
inline std::vector<double> conditional_mode(const table& y, double mu, double log_sigma,
                                            double log_tau) {
  std::vector<double> u;
  for (const auto& row : y) u.push_back(linear_mixed_reference::conditional_mean(row, mu, log_sigma, log_tau));
  return u;
}

// The conditional variance of a group's random effect (every group has
// per_group responses).
inline double conditional_variance(double log_sigma, double log_tau) {
  return linear_mixed_reference::conditional_variance(std::vector<double>(per_group), log_sigma, log_tau);
}

// Each test in an empty directory with the data file written.
class linear_mixed_data : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("linear_mixed.dat", data_file(y));
  }
  table y;
};

}  // namespace laplace_test
