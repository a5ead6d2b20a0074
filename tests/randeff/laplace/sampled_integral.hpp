// An integral of exp(-g(u)) over several random effects by importance
// sampling of the test's own: draws from the normal of the Laplace
// approximation (mean the mode, precision the Hessian H there), many more
// than a cell of the table takes, from a generator of the test's own. Gives
// -log of the integral, with the relative variance of the weights, which
// sets the standard error of this estimate and of any other sampled one
// with the same proposal.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "joint_covariance.hpp"
#include "random_effects_fixture.hpp"

namespace laplace_test {

struct sampled_integral {
  double nll;
  double relative_variance;  // var(w) / E(w)^2 of the weights
};

inline sampled_integral sample_integral(const std::function<double(const std::vector<double>&)>& g,
                                        const std::vector<double>& mode, const matrix& hessian, int draws,
                                        std::uint64_t seed) {
  const std::size_t n = mode.size();
  // H = L L'; u = mode + L'^-1 z has the precision H.
  matrix l(n, std::vector<double>(n, 0.0));
  double half_log_det = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    double d = hessian[j][j];
    for (std::size_t k = 0; k < j; ++k) d -= l[j][k] * l[j][k];
    l[j][j] = std::sqrt(d);
    half_log_det += std::log(l[j][j]);
    for (std::size_t i = j + 1; i < n; ++i) {
      double v = hessian[i][j];
      for (std::size_t k = 0; k < j; ++k) v -= l[i][k] * l[j][k];
      l[i][j] = v / l[j][j];
    }
  }
  // log w = -g(u) - log q(u), taken relative to the mode's, which keeps the
  // sums of exp in range.
  const double log_q_constant = half_log_det - 0.5 * static_cast<double>(n) * std::log(2.0 * M_PI);
  const double g0 = g(mode);
  simulation s(seed);
  double sum = 0.0;
  double squares = 0.0;
  std::vector<double> z(n), u(n);
  for (int k = 0; k < draws; ++k) {
    double zz = 0.0;
    for (double& v : z) {
      v = s.normal();
      zz += v * v;
    }
    for (std::size_t i = n; i-- > 0;) {
      double v = z[i];
      for (std::size_t j = i + 1; j < n; ++j) v -= l[j][i] * (u[j] - mode[j]);
      u[i] = mode[i] + v / l[i][i];
    }
    const double w = std::exp(g0 - g(u) + 0.5 * zz);
    sum += w;
    squares += w * w;
  }
  const double mean = sum / draws;
  return {g0 + log_q_constant - std::log(mean), squares / draws / (mean * mean) - 1.0};
}

}  // namespace laplace_test
