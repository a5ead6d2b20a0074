// The Laplace approximation of poisson_correlated over counts y of any
// size (a row of counts per group), in doubles: Newton's method over all
// effects to the exact mode, then the formula.
#pragma once

#include <cmath>
#include <vector>

#include "../joint_covariance.hpp"
#include "../random_effects_fixture.hpp"

namespace laplace_test {

struct correlated_counts_result {
  double value;
  std::vector<double> mode;
  matrix conditional_covariance;  // H^-1 at the mode
  matrix hessian;                 // H at the mode
};

// The prior's covariance M(i, k) = tau^2 rho^|i-k| of x = (b0, log_tau, atanh_rho).
inline matrix correlated_counts_covariance(int groups, const point& x) {
  const double t2 = std::exp(2.0 * x[1]);
  const double rho = std::tanh(x[2]);
  matrix m(groups, std::vector<double>(groups));
  for (int i = 0; i < groups; ++i)
    for (int k = 0; k < groups; ++k) m[i][k] = t2 * std::pow(rho, std::abs(i - k));
  return m;
}

// g(u) below, with M and Q = M^-1 given.
inline double correlated_counts_g(const table& y, const point& x, const std::vector<double>& u, const matrix& m,
                                  const matrix& q) {
  const int groups = static_cast<int>(y.size());
  double g = 0.5 * log_det_spd(m) + 0.5 * groups * std::log(2.0 * M_PI);
  for (int i = 0; i < groups; ++i) {
    for (double v : y[i]) g += std::exp(x[0] + u[i]) - v * (x[0] + u[i]) + std::lgamma(v + 1.0);
    for (int k = 0; k < groups; ++k) g += 0.5 * u[i] * q[i][k] * u[k];
  }
  return g;
}

// x = (b0, log_tau, atanh_rho). g(u) = sum (exp(b0 + u_i) - y eta + log y!)
// + u'Q u / 2 + log det M / 2 + (G/2) log 2 pi with Q = M^-1; at its mode,
// L = g + log det H / 2 - (G/2) log 2 pi, H = Q + diag(n exp(b0 + u_i)).
inline correlated_counts_result correlated_counts_laplace(const table& y, const point& x) {
  const int groups = static_cast<int>(y.size());
  const matrix m = correlated_counts_covariance(groups, x);
  const matrix q = inverse(m);
  std::vector<double> u(groups, 0.0);
  matrix h;
  for (int it = 0; it < 100; ++it) {
    h = q;
    std::vector<double> grad(groups, 0.0);
    for (int i = 0; i < groups; ++i) {
      const double mean = std::exp(x[0] + u[i]);
      for (double v : y[i]) grad[i] += mean - v;
      for (int k = 0; k < groups; ++k) grad[i] += q[i][k] * u[k];
      h[i][i] += static_cast<double>(y[i].size()) * mean;
    }
    const matrix hinv = inverse(h);
    double largest = 0.0;
    for (int i = 0; i < groups; ++i) {
      double step = 0.0;
      for (int k = 0; k < groups; ++k) step += hinv[i][k] * grad[k];
      u[i] -= step;
      largest = std::fmax(largest, std::fabs(step));
    }
    if (largest < 1e-14) break;
  }
  const double g = correlated_counts_g(y, x, u, m, q);
  for (int i = 0; i < groups; ++i) h[i][i] = q[i][i] + static_cast<double>(y[i].size()) * std::exp(x[0] + u[i]);
  return {g + 0.5 * log_det_spd(h) - 0.5 * groups * std::log(2.0 * M_PI), u, inverse(h), h};
}

}  // namespace laplace_test
