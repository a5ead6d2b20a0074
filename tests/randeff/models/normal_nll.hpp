// -log N(x; 0, exp(log_sd)^2), for both kinds of evaluation of a separable
// call: S is the first-order variable or the second-order one.
#pragma once

#include <cmath>

#include "model/separable_calls.hpp"

template <class X, class S>
call_scalar<S> normal_nll(const X& x, const S& log_sd) {
  const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
  return call_scalar<S>(0.5 * square(x) * exp(-2.0 * log_sd) + log_sd + half_log_two_pi);
}
