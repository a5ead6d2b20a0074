// crossed_effects: Gaussian responses with crossed random row and column
// effects, one response per cell of an nrows x ncols table,
//
//   y(i, j) = mu + a(i) + b(j) + exp(log_sd) e(i, j),
//   a(i) ~ N(0, exp(log_sd_row)^2),   b(j) ~ N(0, exp(log_sd_col)^2).
//
// Every cell's call uses one row effect and one column effect, so each row
// effect meets every column effect: the random effects' Hessian is full.
// The Laplace approximation is exact for this Gaussian model.
#pragma once

#include <cmath>

#include <quillet.hpp>
#include <randeff.hpp>

#include "cell_table_data.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"
#include "normal_nll.hpp"

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  param_init_number log_sd;
  param_init_number log_sd_row;
  param_init_number log_sd_col;
  random_effects_vector a;
  random_effects_vector b;
  objective_function_value f;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    log_sd.allocate("log_sd");
    log_sd_row.allocate("log_sd_row");
    log_sd_col.allocate("log_sd_col");
    a.allocate(1, nrows, "a");
    b.allocate(1, ncols, "b");
    f.allocate("f");
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= nrows; ++i) {
      calls.add([](const auto& ai, const auto& s) { return normal_nll(ai, s); }, element(a, i),
                log_sd_row);
    }
    for (int j = 1; j <= ncols; ++j) {
      calls.add([](const auto& bj, const auto& s) { return normal_nll(bj, s); }, element(b, j),
                log_sd_col);
    }
    for (int i = 1; i <= nrows; ++i) {
      for (int j = 1; j <= ncols; ++j) {
        calls.add([this, i, j](const auto& m, const auto& s, const auto& ai, const auto& bj) {
          using T = std::decay_t<decltype(m)>;
          const call_scalar<T> r = m + ai + bj - y(i, j);
          return normal_nll(r, s);
        }, mu, log_sd, element(a, i), element(b, j));
      }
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
