// The covariance of n random effects in a first-order autoregression, which
// the models with a quadratic prior give their prior:
//
//   M(i, k) = exp(log_tau)^2 rho^|i - k|,   rho = tanh(atanh_rho).
#pragma once

#include <cstdlib>
#include <quillet.hpp>

inline dvar_matrix ar1_covariance(int n, const prevariable& log_tau, const prevariable& atanh_rho) {
  const dvariable t2 = exp(2.0 * log_tau);
  const dvariable rho = tanh(atanh_rho);
  dvar_vector power(0, n - 1);
  power(0) = 1.0;
  for (int d = 1; d < n; ++d) power(d) = power(d - 1) * rho;
  dvar_matrix m(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n; ++k) m(i, k) = t2 * power(std::abs(i - k));
  }
  return m;
}
