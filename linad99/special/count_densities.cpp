// Poisson and negative binomial log-probabilities. The constant forms use the
// six-term log-gamma series throughout; the variable forms use it for the
// count's own term log Gamma(x + 1), a constant, and the recorded log-gamma
// function for the terms that depend on mu or tau.
#include "special/count_densities.hpp"

#include <cmath>
#include <limits>

#include "arith/scalar_functions.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "special/log_gamma.hpp"

namespace {

const char* const log_density_text = "tau <=1 in log_negbinomial_density \n";

// log Gamma(x + 1), the log-factorial of the count; NaN for a negative count,
// where the series would give a number that means nothing.
double count_log_factorial(double x) {
  if (x < 0) return std::numeric_limits<double>::quiet_NaN();
  return gammln(x + 1.0);
}

// The size parameter: mu/((tau - 1) + 1e-120).
template <class T>
auto negbinomial_size(const T& mu, const T& tau) {
  return mu / ((tau - 1.0) + 1e-120);
}

// At tau = 1 the size is mu 1e120, where log Gamma(x + r) - log Gamma(r) and
// r log r - (r + x) log(r + mu) are differences of numbers whose digits the
// other terms are lost in: the formula gives nonsense there. The
// distribution is then the Poisson one, and the slope of log P in tau is
// ((x - mu)^2 - x)/(2 mu), the first term of the expansion in 1/r.
double poisson_limit_tau_slope(double x, double mu) { return ((x - mu) * (x - mu) - x) / (2.0 * mu); }

double negbinomial_log_probability(double x, double mu, double tau) {
  if (tau == 1.0) return log_density_poisson(x, mu);
  const double r = negbinomial_size(mu, tau);
  return gammln(x + r) - gammln(r) - count_log_factorial(x) + r * std::log(r) + x * std::log(mu) -
         (r + x) * std::log(r + mu);
}

// Ends the run with text unless tau - 1 passes the test (< 0 rejected, or
// <= 0 as well when tau_one_rejected).
void check_overdispersion(double tau, bool tau_one_rejected, const char* text) {
  const double excess = tau - 1.0;
  if (excess < 0 || (tau_one_rejected && excess == 0)) ad_fatal(text, 1);
}

}  // namespace

double log_density_poisson(double x, double mu) { return x * std::log(mu) - mu - count_log_factorial(x); }

dvariable log_density_poisson(double x, const prevariable& mu) {
  RETURN_ARRAYS_INCREMENT();
  dvariable result((-mu + x * log(mu)) - count_log_factorial(x));
  RETURN_ARRAYS_DECREMENT();
  return result;
}

double log_density_negbinomial(double x, double mu, double tau) {
  check_overdispersion(tau, false, log_density_text);
  return negbinomial_log_probability(x, mu, tau);
}

double density_negbinomial(double x, double mu, double tau) {
  check_overdispersion(tau, false, "tau <=1 in negbinomial_density \n");
  return std::exp(negbinomial_log_probability(x, mu, tau));
}

// The terms are formed in the order (r + x) log(r + mu), x log mu, r log r,
// log Gamma(x + 1), log Gamma(r), log Gamma(x + r), and summed as the formula
// reads.
dvariable log_negbinomial_density(double x, const prevariable& mu, const prevariable& tau) {
  check_overdispersion(value(tau), false, log_density_text);
  RETURN_ARRAYS_INCREMENT();
  if (value(tau) == 1.0) {
    // tau - 1 is 0 but carries the slope in tau; its product with the
    // slope adds nothing to the value or to the slope in mu.
    dvariable limit(log_density_poisson(x, mu) + (tau - 1.0) * poisson_limit_tau_slope(x, value(mu)));
    RETURN_ARRAYS_DECREMENT();
    return limit;
  }
  dvariable r = negbinomial_size<prevariable>(mu, tau);
  const prevariable& tail = (r + x) * log(r + mu);
  const prevariable& mean_term = x * log(mu);
  const prevariable& size_term = r * log(r);
  const double count_term = count_log_factorial(x);
  dvariable log_gamma_r = gammln(r);
  dvariable log_gamma_xr = gammln(x + r);
  dvariable result(log_gamma_xr - log_gamma_r - count_term + size_term + mean_term - tail);
  RETURN_ARRAYS_DECREMENT();
  return result;
}

// log P accumulated into one variable; the count's term, a constant, changes
// its value only.
dvariable negbinomial_density(double x, const prevariable& mu, const prevariable& tau) {
  check_overdispersion(value(tau), true, log_density_text);
  RETURN_ARRAYS_INCREMENT();
  dvariable r = negbinomial_size<prevariable>(mu, tau);
  dvariable log_p;
  log_p = gammln(x + r);
  log_p -= gammln(r);
  log_p -= count_log_factorial(x);
  log_p += r * log(r);
  log_p += x * log(mu);
  log_p -= (r + x) * log(r + mu);
  dvariable result(exp(log_p));
  RETURN_ARRAYS_DECREMENT();
  return result;
}
