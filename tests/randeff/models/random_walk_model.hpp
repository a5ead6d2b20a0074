// random_walk: a state-space model, a Gaussian random walk observed with
// noise. The state u(t) starts from u(0) = 0 and
//
//   u(t) = u(t - 1) + exp(log_sd_walk) e(t),   y(t) = mu + u(t) + exp(log_sd_obs) d(t),
//
// with e(t) and d(t) standard normal. Step t's call holds the walk's density
// of u(t) given u(t - 1) and the observation's density of y(t): u(t) enters
// the calls of steps t and t + 1, so the random effects' Hessian is banded
// (tridiagonal) and the Laplace approximation, exact for this Gaussian model,
// is solved through its band.
#pragma once

#include <cmath>

#include <quillet.hpp>
#include <randeff.hpp>

#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

class model_data : public ad_comm {
 public:
  data_int nsteps;
  data_vector y;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    nsteps.allocate("nsteps");
    y.allocate(1, nsteps, "y");
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  param_init_number log_sd_walk;
  param_init_number log_sd_obs;
  random_effects_vector u;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    log_sd_walk.allocate("log_sd_walk");
    log_sd_obs.allocate("log_sd_obs");
    u.allocate(1, nsteps, "u");
    f.allocate("f");
  }

  // -log N(x; mean, exp(log_sd)^2).
  template <class X, class M, class S>
  static call_scalar<S> normal_nll(const X& x, const M& mean, const S& log_sd) {
    const double half_log_two_pi = 0.5 * std::log(2.0 * M_PI);
    const call_scalar<S> z = (x - mean) * exp(-log_sd);
    return call_scalar<S>(0.5 * square(z) + log_sd + half_log_two_pi);
  }

  // Step t given the previous state (0 before the first step).
  template <class T, class P>
  call_scalar<T> step_nll(int t, const T& mu_, const T& lsw, const T& lso, const P& previous,
                          const T& ut) const {
    const call_scalar<T> observed_mean = mu_ + ut;
    return normal_nll(ut, previous, lsw) + normal_nll(observed_mean, y(t), lso);
  }

  template <class Calls>
  void objective(Calls& calls) {
    calls.add([this](const auto& m, const auto& lsw, const auto& lso, const auto& u1) {
      return step_nll(1, m, lsw, lso, 0.0, u1);
    }, mu, log_sd_walk, log_sd_obs, element(u, 1));
    for (int t = 2; t <= nsteps; ++t) {
      calls.add([this, t](const auto& m, const auto& lsw, const auto& lso, const auto& previous,
                          const auto& ut) { return step_nll(t, m, lsw, lso, previous, ut); },
                mu, log_sd_walk, log_sd_obs, element(u, t - 1), element(u, t));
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
