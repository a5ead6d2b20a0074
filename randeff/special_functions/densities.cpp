// Gamma, Poisson and negative binomial densities of df1b2variables.
#include "special_functions/densities.hpp"

#include <cmath>

#include "arith/elementary_functions.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "special/log_gamma.hpp"
#include "special_functions/log_gamma.hpp"

// mu acts as a rate, so the mean is r/mu; x and mu must be positive for their logs.
df1b2variable log_gamma_density(const df1b2variable& x, const df1b2variable& r, const df1b2variable& mu) {
  return ((r * log(mu) + (r - 1.0) * log(x)) - mu * x) - gammln(r);
}

// With r and mu constant, their terms are computed as plain doubles and only x carries
// derivatives.
df1b2variable log_gamma_density(const df1b2variable& x, double r, double mu) {
  return ((df1b2variable(std::log(mu) * r) + (r - 1.0) * log(x)) - mu * x) - df1b2variable(gammln(r));
}

df1b2variable gamma_density(const df1b2variable& x, const df1b2variable& r, const df1b2variable& mu) {
  return exp(log_gamma_density(x, r, mu));
}

df1b2variable gamma_density(const df1b2variable& x, double r, double mu) {
  return exp(log_gamma_density(x, r, mu));
}

// mu must be positive even for a count of 0, since log(mu) is still evaluated.
df1b2variable log_density_poisson(double x, const df1b2variable& mu) {
  return (-mu + x * log(mu)) - df1b2variable(gammln(x + 1.0));
}

// r = mu/(tau - 1), p(x) = Gamma(x + r)/(Gamma(r) x!) (r/(r + mu))^r (mu/(r + mu))^x
df1b2variable negbinomial_density(double x, const df1b2variable& mu, const df1b2variable& tau) {
  if (*tau.u <= 1.0) ad_fatal("tau <=1 in log_negbinomial_density \n", 1);
  // mu = 4 and tau = 3 give r = 2, hence variance mu + mu^2/r = 12 = tau mu.
  const df1b2variable r = mu / ((tau + 1e-120) - df1b2variable(1.0));
  df1b2variable result;
  // Summing logs keeps large gamma functions from overflowing; both powers share the denominator r
  // + mu, hence the single (x + r) log(r + mu). For x = 0, r = 2, mu = 4 the result is (2/6)^2 =
  // 1/9.
  result = exp(((((gammln(x + r) - gammln(r)) - df1b2variable(gammln(x + 1.0))) + r * log(r)) + x * log(mu)) -
               (x + r) * log(r + mu));
  return result;
}
