// sleep_study: reaction times over days of sleep restriction, with a random
// intercept and a random slope per subject. For subject i on day d(j),
//
//   reaction(i, j) = b0 + b1 d(j) + u0(i) + u1(i) d(j) + e(i, j),   e ~ N(0, sigma^2),
//   (u0(i), u1(i)) ~ N(0, [sd0^2, rho sd0 sd1; rho sd0 sd1, sd1^2]),
//
// with sigma, sd0 and sd1 estimated on the log scale and rho = tanh(atanh_rho).
// The objective is the negative log marginal likelihood, every constant
// included; the data enter linearly in the random effects, so the Laplace
// approximation is exact here.
#pragma once

#include <cmath>

#include <random_effects_program.hpp>

// The data: the numbers of subjects and days, the days, then one row of
// reaction times (ms) a subject.
class model_data : public ad_comm {
 public:
  data_int nsubjects;
  data_int ndays;
  data_vector days;
  data_matrix reaction;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    nsubjects.allocate("nsubjects");
    ndays.allocate("ndays");
    // The subjects are the groups of the random effects.
    if (nsubjects < 1 || ndays < 1) {
      ad_fatal("Error -- the data file must give at least one subject and one day\n", 1);
    }
    days.allocate(1, ndays, "days");
    reaction.allocate(1, nsubjects, 1, ndays, "reaction");
  }
};

class model_parameters : public model_data, public random_effects_model<model_parameters> {
 public:
  param_init_number b0;
  param_init_number b1;
  param_init_number log_sigma;
  param_init_number log_sd_intercept;
  param_init_number log_sd_slope;
  param_init_number atanh_rho;
  random_effects_vector u;  // subject i: u(2i - 1) its intercept, u(2i) its slope
  param_stddev_number sd_intercept;
  param_stddev_number sd_slope;
  param_stddev_number correlation;
  param_stddev_number residual_sd;

  model_parameters(long arrmblsize, int argc, char** argv)
      : model_data(argc, argv), random_effects_model(arrmblsize) {
    b0.allocate("b0");
    b1.allocate("b1");
    log_sigma.allocate("log_sigma");
    log_sd_intercept.allocate("log_sd_intercept");
    log_sd_slope.allocate("log_sd_slope");
    atanh_rho.allocate("atanh_rho");
    u.allocate(1, 2 * nsubjects, "u");
    sd_intercept.allocate("sd_intercept");
    sd_slope.allocate("sd_slope");
    correlation.allocate("correlation");
    residual_sd.allocate("residual_sd");
    // The mean and spread of all reaction times start the mean line and the
    // residual scale; a start at 0 ms would put every residual far out.
    const double n = static_cast<double>(nsubjects) * ndays;
    const double mean = sum(reaction) / n;
    b0 = mean;
    log_sigma = 0.5 * std::log(norm2(reaction - mean) / n);
  }

  // Subject i's negative log density: its reaction times given its random
  // effects, and the bivariate normal density of the random effects.
  template <class T>
  call_scalar<T> subject_nll(int i, const T& b0_, const T& b1_, const T& log_sigma_,
                             const T& log_sd0, const T& log_sd1, const T& atanh_rho_,
                             const T& u0, const T& u1) const {
    const double log_two_pi = std::log(2.0 * M_PI);
    const call_scalar<T> precision = exp(-2.0 * log_sigma_);
    call_scalar<T> nll = 0.0;
    for (int j = 1; j <= ndays; ++j) {
      const call_scalar<T> r = reaction(i, j) - (b0_ + u0) - (b1_ + u1) * days(j);
      nll += 0.5 * square(r) * precision + log_sigma_ + 0.5 * log_two_pi;
    }
    // With e = exp(2 atanh_rho): rho = (e - 1)/(e + 1), 1 - rho^2 = 4e/(e + 1)^2.
    const call_scalar<T> e = exp(2.0 * atanh_rho_);
    const call_scalar<T> rho = (e - 1.0) / (e + 1.0);
    const call_scalar<T> one_minus_rho2 = 4.0 * e / square(e + 1.0);
    const call_scalar<T> z0 = u0 * exp(-log_sd0);
    const call_scalar<T> z1 = u1 * exp(-log_sd1);
    nll += log_two_pi + log_sd0 + log_sd1 + 0.5 * log(one_minus_rho2) +
           0.5 * (square(z0) - 2.0 * rho * z0 * z1 + square(z1)) / one_minus_rho2;
    return nll;
  }

  // The objective, once: one separable call per subject.
  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= nsubjects; ++i) {
      calls.add([this, i](const auto& a, const auto& b, const auto& ls, const auto& l0,
                          const auto& l1, const auto& ar, const auto& u0,
                          const auto& u1) { return subject_nll(i, a, b, ls, l0, l1, ar, u0, u1); },
                b0, b1, log_sigma, log_sd_intercept, log_sd_slope, atanh_rho, element(u, 2 * i - 1),
                element(u, 2 * i));
    }
  }

 protected:
  void reported_quantities() override {
    sd_intercept = exp(log_sd_intercept);
    sd_slope = exp(log_sd_slope);
    correlation = tanh(atanh_rho);
    residual_sd = exp(log_sigma);
  }
};
