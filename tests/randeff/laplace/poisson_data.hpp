// The simulated data of the Poisson tests: by default 30 groups of 10 counts
// with a covariate, from b0 = 0.5, b1 = 0.3 and random intercepts of sd 0.6;
// other sizes, coefficients and random slopes on request.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "random_effects_fixture.hpp"

namespace laplace_test {

inline constexpr int groups = 30;
inline constexpr int per_group = 10;

struct poisson_data {
  table x;
  table y;
};

struct poisson_design {
  int groups;
  int per_group;
  double b0;
  double b1;
  double intercept_sd;
  double slope_sd;  // 0: no random slopes
  std::uint64_t seed;
};

inline poisson_data simulate(const poisson_design& p) {
  simulation s(p.seed);
  poisson_data d;
  for (int i = 0; i < p.groups; ++i) {
    const double u = p.intercept_sd * s.normal();
    const double v = p.slope_sd > 0.0 ? p.slope_sd * s.normal() : 0.0;
    std::vector<double> xr;
    std::vector<double> yr;
    for (int j = 0; j < p.per_group; ++j) {
      const double xij = 2.0 * s.uniform() - 1.0;
      xr.push_back(xij);
      yr.push_back(s.poisson(std::exp(p.b0 + p.b1 * xij + u + v * xij)));
    }
    d.x.push_back(xr);
    d.y.push_back(yr);
  }
  return d;
}

inline poisson_data simulate() { return simulate({groups, per_group, 0.5, 0.3, 0.6, 0.0, 20261227}); }

inline std::string data_file(const poisson_data& d) {
  return std::to_string(d.x.size()) + "\n" + std::to_string(d.x.empty() ? 0 : d.x[0].size()) + "\n" +
         rows_text(d.x) + rows_text(d.y);
}

// The bound penalty of poisson_intercepts' log_tau, bounded to (-5, 3), at value v.
inline double bound_penalty(double v) {
  const double r = 8.0;
  const double z = (v + 5.0) / r;
  return -(1e-6 / r) * std::log(4.0 * z * (1.0 - z));
}

}  // namespace laplace_test
