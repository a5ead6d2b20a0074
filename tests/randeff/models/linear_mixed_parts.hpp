// What the linear mixed models share: their data (ngroups groups of nobs
// responses, one group a row of y, group_table_data.hpp) and the negative
// log joint density of one group,
//
//   y(j) = mu + u + e(j),   u ~ N(0, exp(log_tau)^2),   e(j) ~ N(0, exp(log_sigma)^2),
//
// for both kinds of evaluation (T the first-order variable or the second-
// order one), constants included.
#pragma once

#include <cmath>

#include <quillet.hpp>

#include "group_table_data.hpp"
#include "model/separable_calls.hpp"

template <class T>
call_scalar<T> linear_mixed_group_nll(const dvector& y, const T& mu, const T& log_sigma, const T& log_tau,
                                      const T& u) {
  const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
  call_scalar<T> nll = 0.5 * square(u) * exp(-2.0 * log_tau) + log_tau + half_log_two_pi;
  const call_scalar<T> precision = exp(-2.0 * log_sigma);
  for (int j = y.indexmin(); j <= y.indexmax(); ++j) {
    call_scalar<T> r = mu + u - y(j);
    nll += 0.5 * square(r) * precision + log_sigma + half_log_two_pi;
  }
  return nll;
}
