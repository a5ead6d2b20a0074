// The standard deviations of fixed and random effects that a random-effects
// model's ".std" report must hold, computed independently of the program:
// with S the inverse of the Hessian of the marginal negative log-likelihood
// L(x) at the estimate, D = d uhat/dx the derivative of the random effects'
// conditional mode and C their conditional covariance, the joint covariance
// is [S, S D'; D S, C + D S D']. L and uhat come as closed forms of the
// test's model; their derivatives are central differences here.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../nh99/analysis/analysis_fixture.hpp"

namespace laplace_test {

using analysis_test::inverse;
using analysis_test::matrix;

using point = std::vector<double>;

// log det of a small symmetric positive-definite matrix, by its Cholesky factor.
inline double log_det_spd(matrix a) {
  const std::size_t n = a.size();
  double s = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t k = 0; k < j; ++k) a[j][j] -= a[j][k] * a[j][k];
    const double d = std::sqrt(a[j][j]);
    s += 2.0 * std::log(d);
    for (std::size_t i = j + 1; i < n; ++i) {
      for (std::size_t k = 0; k < j; ++k) a[i][j] -= a[i][k] * a[j][k];
      a[i][j] /= d;
    }
  }
  return s;
}

// sd of x(1..nx) and then of uhat(1..nu).
inline std::vector<double> joint_standard_deviations(const std::function<double(const point&)>& nll,
                                                     const std::function<point(const point&)>& mode,
                                                     const matrix& conditional_covariance,
                                                     const point& xhat, double h = 1e-4) {
  const std::size_t nx = xhat.size();
  matrix hess(nx, std::vector<double>(nx));
  for (std::size_t i = 0; i < nx; ++i) {
    for (std::size_t j = 0; j < nx; ++j) {
      auto at = [&](double si, double sj) {
        point x = xhat;
        x[i] += si;
        x[j] += sj;
        return nll(x);
      };
      hess[i][j] = (at(h, h) - at(h, -h) - at(-h, h) + at(-h, -h)) / (4.0 * h * h);
    }
  }
  const matrix S = inverse(hess);
  const std::size_t nu = conditional_covariance.size();
  matrix D(nu, std::vector<double>(nx));
  for (std::size_t j = 0; j < nx; ++j) {
    point up = xhat;
    point down = xhat;
    up[j] += h;
    down[j] -= h;
    const point mu = mode(up);
    const point md = mode(down);
    for (std::size_t k = 0; k < nu; ++k) D[k][j] = (mu[k] - md[k]) / (2.0 * h);
  }
  std::vector<double> sd;
  for (std::size_t i = 0; i < nx; ++i) sd.push_back(std::sqrt(S[i][i]));
  for (std::size_t k = 0; k < nu; ++k) {
    double v = conditional_covariance[k][k];
    for (std::size_t i = 0; i < nx; ++i)
      for (std::size_t j = 0; j < nx; ++j) v += D[k][i] * S[i][j] * D[k][j];
    sd.push_back(std::sqrt(v));
  }
  return sd;
}

// The standard deviations of a ".std" report, row by row (the last number of
// each row).
inline std::vector<double> report_standard_deviations(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::vector<double> sd;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string w;
    std::string last;
    while (words >> w) last = w;
    if (!last.empty()) sd.push_back(std::stod(last));
  }
  return sd;
}

// Central differences of a closed form f at x.
inline std::vector<double> central_differences_of(const std::function<double(const point&)>& f,
                                                  const point& x, double h = 1e-5) {
  std::vector<double> d(x.size());
  for (std::size_t k = 0; k < x.size(); ++k) {
    point up = x;
    point down = x;
    up[k] += h;
    down[k] -= h;
    d[k] = (f(up) - f(down)) / (2.0 * h);
  }
  return d;
}

// The report's standard deviations, row by row, against the expected ones
// (the report prints five significant digits).
inline void expect_report_holds(const std::string& std_text, const std::vector<double>& expected) {
  const std::vector<double> sd = report_standard_deviations(std_text);
  ASSERT_EQ(sd.size(), expected.size());
  for (std::size_t k = 0; k < sd.size(); ++k) {
    EXPECT_NEAR(sd[k], expected[k], 2e-4 * expected[k]) << "row " << k + 1;
  }
}

}  // namespace laplace_test
