// The exact marginal negative log-likelihood of random_walk: the Kalman
// filter of the state u (u(0) = 0 known) for y(t) - mu; each innovation v
// with variance S adds (log 2 pi S + v^2 / S) / 2.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace laplace_test {

// p = (mu, log_sd_walk, log_sd_obs).
inline double kalman_nll(const std::vector<double>& y, const std::array<double, 3>& p) {
  const double q = std::exp(2.0 * p[1]);
  const double r = std::exp(2.0 * p[2]);
  double state = 0.0;
  double variance = 0.0;
  double f = 0.0;
  for (double yt : y) {
    const double predicted = variance + q;
    const double s = predicted + r;
    const double v = yt - p[0] - state;
    f += 0.5 * (std::log(2.0 * M_PI * s) + v * v / s);
    const double gain = predicted / s;
    state += gain * v;
    variance = (1.0 - gain) * predicted;
  }
  return f;
}

}  // namespace laplace_test
