// The tests of poisson_slopes (counts with a random intercept u and a random
// slope v per group): a group's negative log joint density with its gradient,
// Hessian and mode, computed here as the independent side, and a fixture that
// writes a small simulated data set with a point of fixed effects.
#pragma once

#include <cmath>
#include <vector>

#include "poisson_data.hpp"

namespace laplace_test {

struct slopes_group {
  const std::vector<double>& x;
  const std::vector<double>& y;
  double b0, b1, lsu, lsv;

  double g(double u, double v) const {
    double s = 0.5 * u * u * std::exp(-2.0 * lsu) + lsu + 0.5 * v * v * std::exp(-2.0 * lsv) + lsv +
               std::log(2.0 * M_PI);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double eta = b0 + b1 * x[j] + u + v * x[j];
      s += std::exp(eta) - y[j] * eta + std::lgamma(y[j] + 1.0);
    }
    return s;
  }
  // Gradient (gu, gv) and Hessian (huu, huv, hvv) at (u, v).
  void derivatives(double u, double v, double d[5]) const {
    d[0] = u * std::exp(-2.0 * lsu);
    d[1] = v * std::exp(-2.0 * lsv);
    d[2] = std::exp(-2.0 * lsu);
    d[3] = 0.0;
    d[4] = std::exp(-2.0 * lsv);
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double mu = std::exp(b0 + b1 * x[j] + u + v * x[j]);
      d[0] += mu - y[j];
      d[1] += (mu - y[j]) * x[j];
      d[2] += mu;
      d[3] += mu * x[j];
      d[4] += mu * x[j] * x[j];
    }
  }
  // The mode (u, v) of g.
  void mode(double& u, double& v) const {
    u = 0.0;
    v = 0.0;
    double d[5];
    for (int it = 0; it < 100; ++it) {
      derivatives(u, v, d);
      const double det = d[2] * d[4] - d[3] * d[3];
      u -= (d[4] * d[0] - d[3] * d[1]) / det;
      v -= (d[2] * d[1] - d[3] * d[0]) / det;
    }
  }
};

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
