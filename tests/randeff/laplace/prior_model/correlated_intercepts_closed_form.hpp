// The correlated_intercepts model's simulated data and closed forms. With
// V = s2 I + Z M Z' the covariance of all responses (Z the group indicators,
// Z'Z = n I) and A = M^-1 + (n / s2) I:
//
//   log det V = N log s2 + log det M + log det A,
//   r' V^-1 r = r'r / s2 - (Z'r / s2)' A^-1 (Z'r / s2),
//
// and given the data the random effects have mode A^-1 Z'r / s2 and
// covariance A^-1.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../joint_covariance.hpp"
#include "../random_effects_fixture.hpp"

namespace laplace_test {

constexpr int prior_groups = 6;
constexpr int prior_per_group = 4;

inline table simulate_correlated() {
  simulation s(11);
  table y;
  double u = 0.0;
  for (int i = 0; i < prior_groups; ++i) {
    u = 0.6 * u + 0.5 * s.normal();
    std::vector<double> row;
    for (int j = 0; j < prior_per_group; ++j) row.push_back(1.0 + u + 0.4 * s.normal());
    y.push_back(row);
  }
  return y;
}

inline std::string correlated_data_file(const table& y) {
  return std::to_string(prior_groups) + "\n" + std::to_string(prior_per_group) + "\n" +
         rows_text(y);
}

// The pieces of the closed forms at x = (mu, log_sigma, log_tau, atanh_rho).
struct correlated_closed_form {
  double nll;
  std::vector<double> mode;
  matrix conditional_covariance;
};

inline correlated_closed_form correlated_at(const table& y, const point& x) {
  const double s2 = std::exp(2.0 * x[1]);
  const double t2 = std::exp(2.0 * x[2]);
  const double rho = std::tanh(x[3]);
  const int g = prior_groups;
  const double n = prior_per_group;
  matrix m(g, std::vector<double>(g));
  for (int i = 0; i < g; ++i)
    for (int k = 0; k < g; ++k) m[i][k] = t2 * std::pow(rho, std::abs(i - k));
  matrix a = inverse(m);
  for (int i = 0; i < g; ++i) a[i][i] += n / s2;
  const matrix a_inv = inverse(a);
  std::vector<double> zr(g, 0.0);
  double rr = 0.0;
  for (int i = 0; i < g; ++i) {
    for (double v : y[i]) {
      zr[i] += (v - x[0]) / s2;
      rr += (v - x[0]) * (v - x[0]);
    }
  }
  correlated_closed_form c;
  c.mode.assign(g, 0.0);
  double quad = rr / s2;
  for (int i = 0; i < g; ++i) {
    for (int k = 0; k < g; ++k) c.mode[i] += a_inv[i][k] * zr[k];
    quad -= zr[i] * c.mode[i];
  }
  const double big_n = g * n;
  c.nll = 0.5 * big_n * std::log(2.0 * M_PI) +
          0.5 * (big_n * std::log(s2) + log_det_spd(m) + log_det_spd(a)) + 0.5 * quad;
  c.conditional_covariance = a_inv;
  return c;
}

// Each test in an empty directory with the data file written.
class correlated_intercepts_data : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate_correlated();
    write_file("correlated_intercepts.dat", correlated_data_file(y));
  }
  table y;
};

}  // namespace laplace_test
