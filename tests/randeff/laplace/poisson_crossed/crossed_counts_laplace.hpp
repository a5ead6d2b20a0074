// The Laplace approximation of poisson_crossed over a table y of counts of
// any size, in doubles: Newton's method over all the row and column effects
// to the exact mode, then the log-determinant of the Hessian there.
#pragma once

#include <cmath>
#include <vector>

#include "../joint_covariance.hpp"
#include "../random_effects_fixture.hpp"

namespace laplace_test {

// x = (mu, log_sd_row, log_sd_col); effects 0 .. rows - 1 the rows', then the columns'.
struct crossed_counts {
  const table& y;
  point x;

  int rows() const { return static_cast<int>(y.size()); }
  int cols() const { return static_cast<int>(y[0].size()); }
  double variance(int k) const { return std::exp(2.0 * (k < rows() ? x[1] : x[2])); }

  // The negative log joint density of the counts and the effects u.
  double joint_nll(const std::vector<double>& u) const {
    double f = rows() * x[1] + cols() * x[2] + 0.5 * (rows() + cols()) * std::log(2.0 * M_PI);
    for (int k = 0; k < rows() + cols(); ++k) f += 0.5 * u[k] * u[k] / variance(k);
    for (int i = 0; i < rows(); ++i) {
      for (int j = 0; j < cols(); ++j) {
        const double eta = x[0] + u[i] + u[rows() + j];
        f += std::exp(eta) - y[i][j] * eta + std::lgamma(y[i][j] + 1.0);
      }
    }
    return f;
  }

  // Its gradient g and Hessian h in u.
  void derivatives(const std::vector<double>& u, std::vector<double>& g, matrix& h) const {
    const int n = rows() + cols();
    g.assign(n, 0.0);
    h.assign(n, std::vector<double>(n, 0.0));
    for (int k = 0; k < n; ++k) {
      h[k][k] = 1.0 / variance(k);
      g[k] = u[k] / variance(k);
    }
    for (int i = 0; i < rows(); ++i) {
      for (int j = 0; j < cols(); ++j) {
        const int c = rows() + j;
        const double m = std::exp(x[0] + u[i] + u[c]);
        g[i] += m - y[i][j];
        g[c] += m - y[i][j];
        h[i][i] += m;
        h[c][c] += m;
        h[i][c] += m;
        h[c][i] += m;
      }
    }
  }

  // The mode by Newton's method from 0, with the Hessian there.
  std::vector<double> mode(matrix& h) const {
    std::vector<double> u(rows() + cols(), 0.0);
    std::vector<double> g;
    for (int it = 0; it < 100; ++it) {
      derivatives(u, g, h);
      const matrix hinv = inverse(h);
      for (std::size_t k = 0; k < u.size(); ++k) {
        double step = 0.0;
        for (std::size_t l = 0; l < u.size(); ++l) step += hinv[k][l] * g[l];
        u[k] -= step;
      }
    }
    derivatives(u, g, h);
    return u;
  }

  double laplace() const {
    matrix h;
    const std::vector<double> u = mode(h);
    return joint_nll(u) + 0.5 * log_det_spd(h) - 0.5 * (rows() + cols()) * std::log(2.0 * M_PI);
  }
};

}  // namespace laplace_test
