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

#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

#include "linear_mixed_parts.hpp"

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

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i](const auto& m, const auto& ls, const auto& lt, const auto& ui) {
        return linear_mixed_group_nll(y(i), m, ls, lt, ui);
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
