// poisson_walk: counts along a latent random walk on the log scale. The
// state u(t) starts from u(0) = 0 and
//
//   u(t) = u(t - 1) + exp(log_sd) e(t),   y(t) ~ Poisson(exp(mu + u(t))),
//
// with e(t) standard normal. As in random_walk, step t's call holds the
// walk's density of u(t) given u(t - 1) and the count's density, so the
// random effects' Hessian is tridiagonal; unlike it, the model is not
// Gaussian, and from the default start (everything 0) the counts lie far
// from their means, so the search for the mode takes many Newton steps.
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
  dvector log_y_factorial;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    nsteps.allocate("nsteps");
    y.allocate(1, nsteps, "y");
    log_y_factorial.allocate(1, nsteps);
    for (int t = 1; t <= nsteps; ++t) log_y_factorial(t) = std::lgamma(y(t) + 1.0);
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  param_init_number log_sd;
  random_effects_vector u;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    log_sd.allocate("log_sd");
    u.allocate(1, nsteps, "u");
    f.allocate("f");
  }

  // Step t given the previous state (0 before the first step): the walk's
  // normal density and the count's Poisson density, constants included.
  template <class T, class P>
  call_scalar<T> step_nll(int t, const T& mu_, const T& ls, const P& previous, const T& ut) const {
    const call_scalar<T> z = (ut - previous) * exp(-ls);
    const call_scalar<T> eta = mu_ + ut;
    return call_scalar<T>(0.5 * square(z) + ls + 0.5 * std::log(2.0 * M_PI) + exp(eta) -
                          y(t) * eta + log_y_factorial(t));
  }

  template <class Calls>
  void objective(Calls& calls) {
    calls.add([this](const auto& m, const auto& ls, const auto& u1) {
      return step_nll(1, m, ls, 0.0, u1);
    }, mu, log_sd, element(u, 1));
    for (int t = 2; t <= nsteps; ++t) {
      calls.add([this, t](const auto& m, const auto& ls, const auto& previous, const auto& ut) {
        return step_nll(t, m, ls, previous, ut);
      }, mu, log_sd, element(u, t - 1), element(u, t));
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
