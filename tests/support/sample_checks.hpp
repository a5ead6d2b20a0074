// Checks of a random sample against its distribution: the sample mean and
// variance within four standard errors of the distribution's, and the
// Kolmogorov-Smirnov distance to its distribution function below the 1%
// critical value. Samples are drawn from fixed seeds, so a pass is repeatable.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The asymptotic 1% critical value of the Kolmogorov-Smirnov distance for a
// sample of n, 1.628 / sqrt(n). For a discrete distribution the test is
// conservative: its true critical value is smaller.
inline double ks_critical_value_1_percent(size_t n) { return 1.628 / std::sqrt(static_cast<double>(n)); }

// The standard error of the sample variance is taken from the sample's own
// fourth central moment, sqrt((m4 - s^4) / n).
inline void expect_moments(const std::string& name, const std::vector<double>& x, double mean,
                           double variance) {
  const double n = static_cast<double>(x.size());
  double sum = 0.0;
  for (double v : x) sum += v;
  const double m = sum / n;
  double m2 = 0.0, m4 = 0.0;
  for (double v : x) {
    const double d = (v - m) * (v - m);
    m2 += d;
    m4 += d * d;
  }
  m2 /= n;
  m4 /= n;
  EXPECT_NEAR(m, mean, 4.0 * std::sqrt(variance / n)) << name << ": mean";
  EXPECT_NEAR(m2, variance, 4.0 * std::sqrt((m4 - m2 * m2) / n)) << name << ": variance";
}

// sup |F_n - F| over the sample, F continuous.
inline double ks_distance(std::vector<double> x, const std::function<double(double)>& cdf) {
  std::sort(x.begin(), x.end());
  const double n = static_cast<double>(x.size());
  double d = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double f = cdf(x[i]);
    d = std::max({d, (i + 1) / n - f, f - i / n});
  }
  return d;
}

// sup over the integers k of |F_n(k) - F(k)| for a sample of counts.
inline double ks_distance_counts(const std::vector<double>& x, const std::function<double(double)>& cdf) {
  const int top = static_cast<int>(*std::max_element(x.begin(), x.end()));
  std::vector<double> at(top + 1, 0.0);
  for (double v : x) at[static_cast<int>(v)] += 1.0;
  const double n = static_cast<double>(x.size());
  double below = 0.0, d = 0.0;
  for (int k = 0; k <= top; ++k) {
    below += at[k];
    d = std::max(d, std::fabs(below / n - cdf(k)));
  }
  return d;
}

inline void expect_ks_below_critical(const std::string& name, const std::vector<double>& x,
                                     const std::function<double(double)>& cdf) {
  EXPECT_LT(ks_distance(x, cdf), ks_critical_value_1_percent(x.size())) << name;
}

inline void expect_ks_counts_below_critical(const std::string& name, const std::vector<double>& x,
                                            const std::function<double(double)>& cdf) {
  EXPECT_LT(ks_distance_counts(x, cdf), ks_critical_value_1_percent(x.size())) << name;
}
