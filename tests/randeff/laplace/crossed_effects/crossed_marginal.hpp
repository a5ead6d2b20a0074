// The exact marginal negative log-likelihood of crossed_effects over a table
// y of any size: -log N(y; mu 1, V) with V(k, l) = s2 [k = l] + sr2 [same
// row] + sc2 [same column], the cells numbered row by row, by the Cholesky
// factor of V.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace laplace_test {

// p = (mu, log_sd, log_sd_row, log_sd_col).
inline double crossed_marginal_nll(const std::vector<std::vector<double>>& y, const std::array<double, 4>& p) {
  const int cols = static_cast<int>(y[0].size());
  const int n = static_cast<int>(y.size()) * cols;
  const double s2 = std::exp(2.0 * p[1]);
  const double sr2 = std::exp(2.0 * p[2]);
  const double sc2 = std::exp(2.0 * p[3]);
  std::vector<std::vector<double>> L(n, std::vector<double>(n, 0.0));
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l <= k; ++l) {
      double v = (k == l ? s2 : 0.0) + (k / cols == l / cols ? sr2 : 0.0) +
                 (k % cols == l % cols ? sc2 : 0.0);
      for (int m = 0; m < l; ++m) v -= L[k][m] * L[l][m];
      L[k][l] = k == l ? std::sqrt(v) : v / L[l][l];
    }
  }
  // z = L^-1 (y - mu): the quadratic form is z'z.
  std::vector<double> z(n);
  double f = 0.5 * n * std::log(2.0 * M_PI);
  for (int k = 0; k < n; ++k) {
    double v = y[k / cols][k % cols] - p[0];
    for (int m = 0; m < k; ++m) v -= L[k][m] * z[m];
    z[k] = v / L[k][k];
    f += std::log(L[k][k]) + 0.5 * z[k] * z[k];
  }
  return f;
}

}  // namespace laplace_test
