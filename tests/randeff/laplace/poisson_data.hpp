// The simulated data of the Poisson tests: 30 groups of 10 counts with a
// covariate, from b0 = 0.5, b1 = 0.3 and random intercepts of sd 0.6.
#pragma once

#include <string>

#include "random_effects_fixture.hpp"

namespace laplace_test {

inline constexpr int groups = 30;
inline constexpr int per_group = 10;

struct poisson_data {
  table x;
  table y;
};

inline poisson_data simulate() {
  simulation s(20261227);
  poisson_data d;
  for (int i = 0; i < groups; ++i) {
    const double u = 0.6 * s.normal();
    std::vector<double> xr;
    std::vector<double> yr;
    for (int j = 0; j < per_group; ++j) {
      const double xij = 2.0 * s.uniform() - 1.0;
      xr.push_back(xij);
      yr.push_back(s.poisson(std::exp(0.5 + 0.3 * xij + u)));
    }
    d.x.push_back(xr);
    d.y.push_back(yr);
  }
  return d;
}

inline std::string data_file(const poisson_data& d) {
  return std::to_string(groups) + "\n" + std::to_string(per_group) + "\n" + rows_text(d.x) +
         rows_text(d.y);
}

}  // namespace laplace_test
