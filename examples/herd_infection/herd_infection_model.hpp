// herd_infection: new cases among the cattle of each herd in each of four
// periods, binomial with a logit link, a period effect and a random intercept
// per herd. For a row of herd h in period p with n cattle and y new cases,
//
//   y ~ Binomial(n, q),   logit q = intercept + period_effect(p) + u(h),   u(h) ~ N(0, sd^2),
//
// where period_effect(1) = 0 (the intercept is period 1's) and sd =
// exp(log_sd). The objective is the negative log marginal likelihood with
// every constant, the binomial coefficients included, by the Laplace
// approximation or, with -gh N, by adaptive Gauss-Hermite quadrature.
#pragma once

#include <cmath>
#include <vector>

#include <random_effects_program.hpp>

// The data: the number of herds, the number of rows, then a row each: herd,
// period (1 to 4), new cases, herd size.
class model_data : public ad_comm {
 public:
  static constexpr int nperiods = 4;
  data_int nherds;
  data_int nrows;
  data_matrix rows;
  std::vector<std::vector<int>> herd_rows;  // per herd (from 1), its rows
  dvector log_binomial_coefficient;  // log C(n, y) of each row

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    nherds.allocate("nherds");
    nrows.allocate("nrows");
    // The herds are the groups of the random effects.
    if (nherds < 1 || nrows < 1) {
      ad_fatal("Error -- the data file must give at least one herd and one row\n", 1);
    }
    rows.allocate(1, nrows, 1, 4, "rows");
    herd_rows.resize(static_cast<std::size_t>(nherds) + 1);
    log_binomial_coefficient.allocate(1, nrows);
    for (int r = 1; r <= nrows; ++r) {
      const double herd = rows(r, 1), period = rows(r, 2), y = rows(r, 3), n = rows(r, 4);
      if (!(herd >= 1 && herd <= nherds && herd == std::floor(herd)) ||
          !(period >= 1 && period <= nperiods && period == std::floor(period)) ||
          !(y >= 0 && y <= n && y == std::floor(y) && n == std::floor(n))) {
        ad_fatal("Error -- row " + std::to_string(r) +
                     " of the data file needs a herd from 1 to the number of herds, a period"
                     " from 1 to 4, and whole numbers of new cases and cattle, cases at most"
                     " cattle\n",
                 1);
      }
      herd_rows[static_cast<std::size_t>(herd)].push_back(r);
      log_binomial_coefficient(r) = std::lgamma(n + 1.0) - std::lgamma(y + 1.0) - std::lgamma(n - y + 1.0);
    }
  }
};

class model_parameters : public model_data, public random_effects_model<model_parameters> {
 public:
  param_init_number intercept;
  param_init_vector period_effect;  // periods 2 to 4, against period 1
  param_init_number log_sd;
  random_effects_vector u;
  param_stddev_number herd_sd;

  model_parameters(long arrmblsize, int argc, char** argv)
      : model_data(argc, argv), random_effects_model(arrmblsize) {
    intercept.allocate("intercept");
    period_effect.allocate(2, nperiods, "period_effect");
    log_sd.allocate("log_sd");
    u.allocate(1, nherds, "u");
    herd_sd.allocate("herd_sd");
  }

  // Herd h's negative log density: its rows given its random effect, and the
  // random effect's normal density.
  template <class T>
  call_scalar<T> herd_nll(int h, const T& intercept_, const T& p2, const T& p3, const T& p4,
                          const T& log_sd_, const T& u_) const {
    call_scalar<T> nll = 0.5 * square(u_) * exp(-2.0 * log_sd_) + log_sd_ + 0.5 * std::log(2.0 * M_PI);
    for (int r : herd_rows[static_cast<std::size_t>(h)]) {
      const int period = static_cast<int>(rows(r, 2));
      call_scalar<T> eta = intercept_ + u_;
      if (period == 2) eta += p2;
      if (period == 3) eta += p3;
      if (period == 4) eta += p4;
      nll += rows(r, 4) * log(1.0 + exp(eta)) - rows(r, 3) * eta - log_binomial_coefficient(r);
    }
    return nll;
  }

  // The objective, once: one separable call per herd.
  template <class Calls>
  void objective(Calls& calls) {
    for (int h = 1; h <= nherds; ++h) {
      calls.add([this, h](const auto& a, const auto& p2, const auto& p3, const auto& p4,
                          const auto& ls, const auto& uh) { return herd_nll(h, a, p2, p3, p4, ls, uh); },
                intercept, element(period_effect, 2), element(period_effect, 3),
                element(period_effect, 4), log_sd, element(u, h));
    }
  }

 protected:
  void reported_quantities() override { herd_sd = exp(log_sd); }
};
