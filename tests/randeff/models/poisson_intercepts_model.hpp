// poisson_intercepts: counts with log-normal random intercepts, the example
// of a random-effects model. Group i has n observations y(i, j) with
// covariate x(i, j); given its random effect u(i),
//
//   y(i, j) ~ Poisson(exp(b0 + b1 x(i, j) + u(i))),   u(i) ~ N(0, exp(log_tau)^2).
//
// The program estimates b0, b1 and log_tau by minimising the Laplace
// approximation of the marginal negative log-likelihood; the framework finds
// the random effects' mode at every step and reports estimates and standard
// deviations of the fixed and the random effects. To write such a model:
//   1. declare the random effects as a random_effects_vector;
//   2. write the negative log joint density of each group's data and random
//      effects once, as a function template over the scalar type (group_nll);
//   3. list the separable calls once, in a member template over the kind of
//      evaluation (objective): each call names the function and the
//      parameters (or elements of them) it uses;
//   4. run that list for the ordinary evaluation (userfunction) and for the
//      second-order one (user_function).
// Each random effect may appear in one call only (its Hessian is then block
// diagonal); every term that depends on a parameter belongs to some call.
#pragma once

#include <cmath>

#include <quillet.hpp>
#include <randeff.hpp>

#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

// The data: ngroups, nobs, then the covariate and the count of each
// observation, one group per row of each matrix.
class model_data : public ad_comm {
 public:
  data_int ngroups;
  data_int nobs;
  data_matrix x;
  data_matrix y;
  dmatrix log_y_factorial;  // log y! of each count, a constant of the density

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    ngroups.allocate("ngroups");
    nobs.allocate("nobs");
    x.allocate(1, ngroups, 1, nobs, "x");
    y.allocate(1, ngroups, 1, nobs, "y");
    // The inner optimisation's independent variables are the random effects:
    // the engine, made next, must have room for all of them.
    if (ngroups > 400) gradient_structure::set_MAX_NVAR_OFFSET(ngroups + 100);
    log_y_factorial.allocate(1, ngroups, 1, nobs);
    for (int i = 1; i <= ngroups; ++i)
      for (int j = 1; j <= nobs; ++j) log_y_factorial(i, j) = std::lgamma(y(i, j) + 1.0);
  }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number b0;
  param_init_number b1;
  param_init_bounded_number log_tau;
  random_effects_vector u;
  param_stddev_number b0_plus_u1;  // a reported quantity of a fixed and a random effect
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    b0.allocate("b0");
    b1.allocate("b1");
    log_tau.allocate(-5.0, 3.0, "log_tau");
    u.allocate(1, ngroups, "u");
    b0_plus_u1.allocate("b0_plus_u1");
    f.allocate("f");
  }

  // Group i's negative log density, for both kinds of evaluation: T is the
  // first-order variable or the second-order one (or a number).
  template <class T>
  call_scalar<T> group_nll(int i, const T& b0_, const T& b1_, const T& log_tau_, const T& u_) const {
    // The random effect's normal density, constants included.
    call_scalar<T> nll = 0.5 * square(u_) * exp(-2.0 * log_tau_) + log_tau_ + 0.5 * std::log(2.0 * M_PI);
    for (int j = 1; j <= nobs; ++j) {
      call_scalar<T> eta = b0_ + b1_ * x(i, j) + u_;
      nll += exp(eta) - y(i, j) * eta + log_y_factorial(i, j);
    }
    return nll;
  }

  // The objective, once: one separable call per group.
  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i](const auto& b0_, const auto& b1_, const auto& lt, const auto& ui) {
        return group_nll(i, b0_, b1_, lt, ui);
      }, b0, b1, log_tau, element(u, i));
    }
  }

  void userfunction() override {
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
    b0_plus_u1 = b0 + u(1);
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};
