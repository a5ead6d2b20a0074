// The simulated data of the Poisson tests: by default 30 groups of 10 counts
// with a covariate, from b0 = 0.5, b1 = 0.3 and random intercepts of sd 0.6;
// other sizes, coefficients and random slopes on request.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

// Group i's negative log joint density g(u) of its counts x, y and its
// random effect u:
// u^2 / (2 tau^2) + log tau + log 2pi / 2 + sum (exp(eta) - y eta + log y!).
inline double group_nll(const std::vector<double>& x, const std::vector<double>& y, double b0,
                        double b1, double log_tau, double u) {
  const double tau2 = std::exp(2.0 * log_tau);
  double g = u * u / (2.0 * tau2) + log_tau + 0.5 * std::log(2.0 * M_PI);
  for (std::size_t j = 0; j < x.size(); ++j) {
    const double eta = b0 + b1 * x[j] + u;
    g += std::exp(eta) - y[j] * eta + std::lgamma(y[j] + 1.0);
  }
  return g;
}

// The mode of g by Newton's method and the curvature g'' there.
struct group_mode {
  double uhat;
  double curvature;
};

inline group_mode mode_of_group(const std::vector<double>& x, const std::vector<double>& y,
                                double b0, double b1, double log_tau) {
  const double tau2 = std::exp(2.0 * log_tau);
  double u = 0.0;
  for (int it = 0; it < 100; ++it) {
    double d1 = u / tau2;
    double d2 = 1.0 / tau2;
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double m = std::exp(b0 + b1 * x[j] + u);
      d1 += m - y[j];
      d2 += m;
    }
    u -= d1 / d2;
  }
  double d2 = 1.0 / tau2;
  for (std::size_t j = 0; j < x.size(); ++j) d2 += std::exp(b0 + b1 * x[j] + u);
  return {u, d2};
}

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
