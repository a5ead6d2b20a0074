// The tests of poisson_slopes (counts with a random intercept u and a random
// slope v per group): a fixture that writes a small simulated data set with
// a point of fixed effects; slopes_group is the independent side.
#pragma once

#include <vector>

#include "../quadrature/random_slopes/slopes_group.hpp"
#include "poisson_data.hpp"

namespace laplace_test {

// 12 groups of 4 counts; x is (b0, b1, log_sd_u, log_sd_v).
class poisson_slopes_test : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    write_file("poisson_slopes.dat", data_file(data));
  }
  const poisson_data data = simulate({12, 4, 0.5, 0.3, 0.6, 0.4, 13});
  const std::vector<double> x = {0.4, 0.2, -0.4, -0.8};
};

}  // namespace laplace_test
