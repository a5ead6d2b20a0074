// The gamma distribution beyond its distribution function and quantile: its
// density, and the transforms that turn a standard normal variate into a
// gamma variate through the normal distribution function and the gamma
// quantile (random effects drawn as normal variables, then mapped).
#pragma once

#include "variables/prevariable.hpp"

// r log mu + (r - 1) log x - mu x - log Gamma(r): shape r, rate mu.
double log_gamma_density(double x, double r, double mu);
// exp(log_gamma_density(x, r, mu)).
double gamma_density(double x, double r, double mu);

// inv_cumd_gamma(0.9999 Phi(x) + 0.00005, a): the probability stays within
// [0.00005, 0.99995], so the quantile stays finite for any x.
dvariable gamma_deviate(const prevariable& x, const prevariable& a);
// inv_cumd_gamma(bounded_cumd_norm(v, bound), a).
dvariable norm_to_gamma(const prevariable& v, const prevariable& a, double bound);
double norm_to_gamma(double v, double a, double bound);
