// poisson_slopes: counts with a random intercept and a random slope per
// group, two random effects in each separable call,
//
//   y(i, j) ~ Poisson(exp(b0 + b1 x(i, j) + u(i) + v(i) x(i, j))),
//   u(i) ~ N(0, exp(log_sd_u)^2),   v(i) ~ N(0, exp(log_sd_v)^2),
//
// and a normal prior on b1 (sd 10) as a call of its own, which uses no
// random effect. Written as poisson_intercepts_model.hpp shows.
#pragma once

#include <cmath>

#include <quillet.hpp>
#include <randeff.hpp>

#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

class model_data : public ad_comm {
 public:
  data_int ngroups;
  data_int nobs;
  data_matrix x;
  data_matrix y;
  dmatrix log_y_factorial;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    ngroups.allocate("ngroups");
    nobs.allocate("nobs");
    x.allocate(1, ngroups, 1, nobs, "x");
    y.allocate(1, ngroups, 1, nobs, "y");
    log_y_factorial.allocate(1, ngroups, 1, nobs);
    for (int i = 1; i <= ngroups; ++i)
      for (int j = 1; j <= nobs; ++j) log_y_factorial(i, j) = std::lgamma(y(i, j) + 1.0);
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number b0;
  param_init_number b1;
  param_init_number log_sd_u;
  param_init_number log_sd_v;
  random_effects_vector u;
  random_effects_vector v;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    b0.allocate("b0");
    b1.allocate("b1");
    log_sd_u.allocate("log_sd_u");
    log_sd_v.allocate("log_sd_v");
    u.allocate(1, ngroups, "u");
    v.allocate(1, ngroups, "v");
    f.allocate("f");
  }

  template <class T>
  call_scalar<T> group_nll(int i, const T& b0_, const T& b1_, const T& lsu, const T& lsv,
                           const T& u_, const T& v_) const {
    const double log_two_pi = std::log(2.0 * M_PI);
    call_scalar<T> nll = 0.5 * square(u_) * exp(-2.0 * lsu) + lsu +
                         0.5 * square(v_) * exp(-2.0 * lsv) + lsv + log_two_pi;
    for (int j = 1; j <= nobs; ++j) {
      call_scalar<T> eta = b0_ + b1_ * x(i, j) + u_ + v_ * x(i, j);
      nll += exp(eta) - y(i, j) * eta + log_y_factorial(i, j);
    }
    return nll;
  }

  template <class Calls>
  void objective(Calls& calls) {
    calls.add(
        [](const auto& b1_) {
          return call_scalar<std::decay_t<decltype(b1_)>>(0.005 * square(b1_));
        },
        b1);
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i](const auto& b0_, const auto& b1_, const auto& lsu, const auto& lsv,
                          const auto& ui,
                          const auto& vi) { return group_nll(i, b0_, b1_, lsu, lsv, ui, vi); },
                b0, b1, log_sd_u, log_sd_v, element(u, i), element(v, i));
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
