// linear_mixed: Gaussian responses with Gaussian random intercepts,
//
//   y(i, j) = mu + u(i) + e(i, j),   u(i) ~ N(0, exp(log_tau)^2),   e(i, j) ~ N(0, exp(log_sigma)^2),
//
// written as poisson_intercepts_model.hpp shows: one separable call per group.
// The Laplace approximation is exact for this model.
#pragma once

#include <cmath>

#include <quillet.hpp>
#include <randeff.hpp>

#include "group_table_data.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  param_init_number log_sigma;
  param_init_number log_tau;
  random_effects_vector u;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    log_sigma.allocate("log_sigma");
    log_tau.allocate("log_tau");
    u.allocate(1, ngroups, "u");
    f.allocate("f");
  }

  template <class T>
  call_scalar<T> group_nll(int i, const T& mu_, const T& log_sigma_, const T& log_tau_, const T& u_) const {
    const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
    call_scalar<T> nll = 0.5 * square(u_) * exp(-2.0 * log_tau_) + log_tau_ + half_log_two_pi;
    const call_scalar<T> precision = exp(-2.0 * log_sigma_);
    for (int j = 1; j <= nobs; ++j) {
      call_scalar<T> r = mu_ + u_ - y(i, j);
      nll += 0.5 * square(r) * precision + log_sigma_ + half_log_two_pi;
    }
    return nll;
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i](const auto& m, const auto& ls, const auto& lt, const auto& ui) {
        return group_nll(i, m, ls, lt, ui);
      }, mu, log_sigma, log_tau, element(u, i));
    }
  }

  void userfunction() override {
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};
