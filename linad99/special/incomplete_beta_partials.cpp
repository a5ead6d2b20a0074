// The incomplete beta function and log-gamma on the first-derivative type:
// the same formulas as for constants, run in that type's arithmetic, give
// I_x(a, b) with its partials in the two shapes (x is a constant here). The
// inverse beta distribution function reads them for its implicit derivatives.
#include <cmath>
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "special/incomplete_beta.hpp"
#include "special/log_gamma_series.hpp"

namespace {

// A denominator this close to 0 becomes the constant 1e-40 (its partials are
// dropped), so that its reciprocal stays finite.
void floor_denominator(df1_two_variable& d) {
  if (std::fabs(d.value()) < 1e-40) d = 1e-40;
}
}  // namespace

// log Gamma(z) = (x + 1/2) log t + log(2 pi)/2 - t + log(c0 + sum_k c_k/(x + k)),
// x = z - 1, t = x + 7.5
df1_two_variable gammlnguts(const df1_two_variable& z) {
  using namespace log_gamma_series;
  const df1_two_variable x = z - 1.0;
  df1_two_variable sum = nine_term[0] + nine_term[1] / (x + 1.0);
  for (int k = 2; k <= 8; ++k) sum += nine_term[k] / (x + static_cast<double>(k));
  const df1_two_variable t = x + 7.5;
  return (x + 0.5) * log(t) + half_log_two_pi - t + log(sum);
}

// Below 0.5: log Gamma(z) = log pi - log sin(pi z) - log Gamma(1 - z)
df1_two_variable gammln(const df1_two_variable& z) {
  if (z.value() < 0.5) {
    return log_gamma_series::log_pi - log(sin(log_gamma_series::pi * z)) - gammlnguts(1.0 - z);
  }
  return gammlnguts(z);
}

df1_two_variable betacf(const df1_two_variable& a, const df1_two_variable& b, double x) {
  const df1_two_variable qab = a + b, qap = a + 1.0, qam = a - 1.0;
  df1_two_variable c;
  c = 1.0;
  df1_two_variable d = 1.0 - qab * x / qap;
  floor_denominator(d);
  d = 1.0 / d;
  df1_two_variable h = d;
  for (int n = 1; n <= 150; ++n) {
    const double m = n, m2 = 2.0 * n;
    const df1_two_variable alpha = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + alpha * d;
    floor_denominator(d);
    c = 1.0 + alpha / c;
    floor_denominator(c);
    d = 1.0 / d;
    h *= d * c;
    const df1_two_variable beta = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + beta * d;
    floor_denominator(d);
    c = 1.0 + beta / c;
    floor_denominator(c);
    d = 1.0 / d;
    const df1_two_variable delta = d * c;
    h *= delta;
    if (std::fabs(delta.value() - 1.0) < 1e-8) return h;
  }
  ad_fatal("num interations exceeded \n", 1);
  return h;
}

df1_two_variable betai(const df1_two_variable& a, const df1_two_variable& b, double x, int) {
  if (x < 0.0 || x > 1.0) std::cerr << "Bad x in routine betai" << std::endl;
  df1_two_variable bt;
  if (x != 0.0 && x != 1.0) {
    bt = exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) + b * std::log(1.0 - x));
  }
  if (x < (a.value() + 1.0) / (a.value() + b.value() + 2.0)) return bt * betacf(a, b, x) / a;
  return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}
