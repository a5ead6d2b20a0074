// The linear mixed model's simulated data and closed forms: the marginal
// negative log-likelihood of each group's compound-symmetric normal
// distribution, the random effects' conditional mode and variance, and a
// fixture that writes the data file.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../random_effects_fixture.hpp"

namespace laplace_test {

constexpr int groups = 30;
constexpr int per_group = 10;

inline table simulate() {
  simulation s(7);
  table y;
  for (int i = 0; i < groups; ++i) {
    const double u = 0.5 * s.normal();
    std::vector<double> row;
    for (int j = 0; j < per_group; ++j) row.push_back(1.5 + u + 0.8 * s.normal());
    y.push_back(row);
  }
  return y;
}

inline std::string data_file(const table& y) {
  return std::to_string(groups) + "\n" + std::to_string(per_group) + "\n" + rows_text(y);
}

// -log of group i's density: y_i ~ N(mu 1, s2 I + t2 1 1'), whose covariance
// has determinant s2^(n-1) (s2 + n t2) and inverse (I - t2/(s2 + n t2) 1 1') /
// s2.
inline double marginal_nll(const table& y, double mu, double log_sigma, double log_tau) {
  const double s2 = std::exp(2.0 * log_sigma);
  const double t2 = std::exp(2.0 * log_tau);
  const double n = per_group;
  double f = 0.0;
  for (const auto& row : y) {
    double sum = 0.0;
    double sum2 = 0.0;
    for (double v : row) {
      sum += v - mu;
      sum2 += (v - mu) * (v - mu);
    }
    f += 0.5 * n * std::log(2.0 * M_PI) + 0.5 * ((n - 1.0) * std::log(s2) + std::log(s2 + n * t2)) +
         0.5 * (sum2 - t2 / (s2 + n * t2) * sum * sum) / s2;
  }
  return f;
}

// Group i's random effect given its data: the mode n t2 / (s2 + n t2) (mean_i -
// mu), and its conditional variance 1 / (n / s2 + 1 / t2).
inline std::vector<double> conditional_mode(const table& y, double mu, double log_sigma,
                                            double log_tau) {
  const double s2 = std::exp(2.0 * log_sigma);
  const double t2 = std::exp(2.0 * log_tau);
  const double n = per_group;
  std::vector<double> u;
  for (const auto& row : y) {
    double mean = 0.0;
    for (double v : row) mean += v / n;
    u.push_back(n * t2 / (s2 + n * t2) * (mean - mu));
  }
  return u;
}

inline double conditional_variance(double log_sigma, double log_tau) {
  return 1.0 / (per_group / std::exp(2.0 * log_sigma) + 1.0 / std::exp(2.0 * log_tau));
}

// Each test in an empty directory with the data file written.
class linear_mixed_data : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("linear_mixed.dat", data_file(y));
  }
  table y;
};

}  // namespace laplace_test
