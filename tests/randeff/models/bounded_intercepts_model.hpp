// bounded_intercepts: the linear mixed model of linear_mixed_model.hpp,
//
//   y(i, j) = mu + u(i) + e(i, j),   u(i) ~ N(0, exp(log_tau)^2),   e(i, j) ~ N(0, exp(log_sigma)^2),
//
// with its random intercepts declared within bounds (-2, 2), so that a
// random effect's model value is not its unconstrained value (the slope of
// the bound transform is pi at 0). The approximation integrates over
// the model values, where it is exact for this model, so the objective,
// the estimates and the random effects' standard deviations are those of
// the closed form. It also shows what the analyses need: the grand mean as
// a profiled quantity for -lprof (a profiled quantity is also reported,
// which the MCMC chain requires), and with -mceval the program writes each
// replayed draw (mu, log_sigma, log_tau, u(1)) to bounded_intercepts.mceval.
#pragma once

#include <cmath>
#include <fstream>
#include <limits>

#include <quillet.hpp>
#include <randeff.hpp>

#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

#include "linear_mixed_parts.hpp"

// Random effects within bounds: a bounded vector parameter that, like
// random_effects_vector, the outer minimiser never estimates.
class bounded_random_effects : public param_init_bounded_vector, public random_effects_parameter {
 public:
  void allocate(int lb, int ub, double lo, double hi, const char* name) {
    param_init_bounded_vector::allocate(lb, ub, lo, hi, 1, name);
    function_minimizer::random_effects_flag = 1;
  }
  void set_random_effects_active() override { phase_start = phase_save; }
  void set_random_effects_inactive() override { phase_start = -1; }
  void set_only_random_effects_active() override { phase_start = phase_save; }
  void set_only_random_effects_inactive() override { phase_start = -1; }
};

class model_parameters : public model_data, public function_minimizer {
 public:
  param_init_number mu;
  param_init_number log_sigma;
  param_init_number log_tau;
  bounded_random_effects u;
  param_likeprof_number grand_mean;
  objective_function_value f;
  std::ofstream seen;

  model_parameters(int arrmblsize, int argc, char** argv)
      : model_data(argc, argv), function_minimizer(arrmblsize) {
    mu.allocate("mu");
    log_sigma.allocate("log_sigma");
    log_tau.allocate("log_tau");
    u.allocate(1, ngroups, -2.0, 2.0, "u");
    grand_mean.allocate("grand_mean");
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
    grand_mean = mu;
    if (initial_params::mceval_phase) write_replayed_draw();
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }

 private:
  void write_replayed_draw() {
    if (!seen.is_open()) {
      seen.open("bounded_intercepts.mceval");
      seen.precision(std::numeric_limits<double>::max_digits10);
    }
    seen << value(mu) << ' ' << value(log_sigma) << ' ' << value(log_tau) << ' ' << value(u(1)) << '\n';
  }
};
