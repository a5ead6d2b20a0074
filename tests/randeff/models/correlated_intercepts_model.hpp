// correlated_intercepts: Gaussian responses with random intercepts that are
// correlated from group to group,
//
//   y(i, j) = mu + u(i) + e(i, j),   e(i, j) ~ N(0, exp(log_sigma)^2),
//   u ~ N(0, M),   M(i, k) = exp(log_tau)^2 rho^|i - k|,   rho = tanh(atanh_rho),
//
// written with one separable call per group for the data and a quadratic
// prior for u, whose covariance couples all the random effects (the
// Laplace calculator then holds their whole Hessian). The Laplace
// approximation is exact for this model.
#pragma once

#include <cmath>
#include <quillet.hpp>
#include <randeff.hpp>

#include "ar1_covariance.hpp"
#include "group_table_data.hpp"
#include "model/quadratic_prior.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  param_init_number log_sigma;
  param_init_number log_tau;
  param_init_number atanh_rho;
  random_effects_vector u;
  quadratic_prior u_prior;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    log_sigma.allocate("log_sigma");
    log_tau.allocate("log_tau");
    atanh_rho.allocate("atanh_rho");
    u.allocate(1, ngroups, "u");
    u_prior.allocate(u, "u_prior");
    f.allocate("f");
  }

  // The data of group i given its random effect.
  template <class T>
  call_scalar<T> group_nll(int i, const T& mu_, const T& log_sigma_, const T& u_) const {
    const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
    const call_scalar<T> precision = exp(-2.0 * log_sigma_);
    call_scalar<T> nll = 0.0;
    for (int j = 1; j <= nobs; ++j) {
      call_scalar<T> r = mu_ + u_ - y(i, j);
      nll += 0.5 * square(r) * precision + log_sigma_ + half_log_two_pi;
    }
    return nll;
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i](const auto& m, const auto& ls,
                          const auto& ui) { return group_nll(i, m, ls, ui); },
                mu, log_sigma, element(u, i));
    }
    calls.add_prior(
        u_prior, [this](const auto& lt, const auto& ar) { return ar1_covariance(ngroups, lt, ar); },
        log_tau, atanh_rho);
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
