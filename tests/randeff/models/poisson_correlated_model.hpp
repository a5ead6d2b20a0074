// poisson_correlated: Poisson counts with log-normal group effects that are
// correlated from group to group,
//
//   y(i, j) ~ Poisson(exp(b0 + u(i))),   u ~ N(0, M),   M the AR(1) covariance,
//
// with one separable call per group and a quadratic prior for u. Unlike a
// Gaussian model, the random effects' Hessian changes with u here.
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
  param_init_number b0;
  param_init_number log_tau;
  param_init_number atanh_rho;
  random_effects_vector u;
  quadratic_prior u_prior;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    b0.allocate("b0");
    log_tau.allocate("log_tau");
    atanh_rho.allocate("atanh_rho");
    u.allocate(1, ngroups, "u");
    u_prior.allocate(u, "u_prior");
    f.allocate("f");
  }

  // -log of group i's counts given its effect: sum exp(eta) - y eta + log y!.
  template <class T>
  call_scalar<T> group_nll(int i, const T& b0_, const T& u_) const {
    const call_scalar<T> eta = b0_ + u_;
    const call_scalar<T> mean = exp(eta);
    call_scalar<T> nll = 0.0;
    for (int j = 1; j <= nobs; ++j) nll += mean - y(i, j) * eta + std::lgamma(y(i, j) + 1.0);
    return nll;
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i](const auto& b, const auto& ui) { return group_nll(i, b, ui); }, b0,
                element(u, i));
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
