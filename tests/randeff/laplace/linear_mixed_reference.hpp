// The linear mixed model y(i, j) = mu + u(i) + e(i, j) with u(i) ~ N(0, t2)
// and e(i, j) ~ N(0, s2), t2 = exp(2 log_tau), s2 = exp(2 log_sigma), in
// closed form: each group's y_i ~ N(mu 1, s2 I + t2 1 1'), whose covariance
// has determinant s2^(n-1) (s2 + n t2) and inverse (I - t2/(s2 + n t2) 1 1') / s2;
// and, given the data, u(i) ~ N(n t2 / (s2 + n t2) (mean_i - mu), 1 / (1/t2 + n/s2)).
#pragma once

#include <cmath>
#include <vector>

namespace linear_mixed_reference {

using groups = std::vector<std::vector<double>>;

// -log of the marginal density of all groups.
inline double marginal_nll(const groups& y, double mu, double log_sigma, double log_tau) {
  const double s2 = std::exp(2.0 * log_sigma);
  const double t2 = std::exp(2.0 * log_tau);
  double f = 0.0;
  for (const auto& row : y) {
    const double n = static_cast<double>(row.size());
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

inline double group_mean(const std::vector<double>& row) {
  double mean = 0.0;
  for (double v : row) mean += v / static_cast<double>(row.size());
  return mean;
}

// The conditional mean and variance of u(i) given the data.
inline double conditional_mean(const std::vector<double>& row, double mu, double log_sigma, double log_tau) {
  const double s2 = std::exp(2.0 * log_sigma);
  const double t2 = std::exp(2.0 * log_tau);
  const double n = static_cast<double>(row.size());
  return n * t2 / (s2 + n * t2) * (group_mean(row) - mu);
}

inline double conditional_variance(const std::vector<double>& row, double log_sigma, double log_tau) {
  const double n = static_cast<double>(row.size());
  return 1.0 / (std::exp(-2.0 * log_tau) + n * std::exp(-2.0 * log_sigma));
}

// The maximum likelihood estimates (mu, log_sigma, log_tau) of balanced
// groups: mu the grand mean, s2 the within-group mean square and s2 + n t2
// the between-group sum of squares over the number of groups.
inline std::vector<double> estimates(const groups& y) {
  const double n = static_cast<double>(y[0].size());
  const double g = static_cast<double>(y.size());
  double grand = 0.0;
  for (const auto& row : y) grand += group_mean(row) / g;
  double within = 0.0;
  double between = 0.0;
  for (const auto& row : y) {
    const double mean = group_mean(row);
    for (double v : row) within += (v - mean) * (v - mean);
    between += n * (mean - grand) * (mean - grand);
  }
  const double s2 = within / (g * (n - 1.0));
  const double t2 = (between / g - s2) / n;
  return {grand, 0.5 * std::log(s2), 0.5 * std::log(t2)};
}

}  // namespace linear_mixed_reference
