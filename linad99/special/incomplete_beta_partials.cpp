// The incomplete beta function and log-gamma on the forward-mode types: the
// same formulas as for constants, run in a type's arithmetic, give I_x(a, b)
// with its partials in the two shapes (x is a constant here), to first order
// in df1_two_variable and to third in df3_two_variable. The inverse beta
// distribution functions read them for their implicit derivatives.
#include <cmath>
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "special/incomplete_beta.hpp"
#include "special/log_gamma_series.hpp"

namespace {

// The constant c in the forward-mode type T: every partial 0.
template <class T>
T constant(double c) {
  return T() + c;
}

// A denominator this close to 0 becomes the constant 1e-40 (its partials are
// dropped), so that its reciprocal stays finite.
template <class T>
void floor_denominator(T& d) {
  if (std::fabs(d.value()) < 1e-40) d = constant<T>(1e-40);
}

// log Gamma(z) = (x + 1/2) log t + log(2 pi)/2 - t + log(c0 + sum_k c_k/(x + k)),
// x = z - 1, t = x + 7.5
template <class T>
T lanczos_log_gamma(const T& z) {
  using namespace log_gamma_series;
  const T x = z - 1.0;
  T sum = nine_term[0] + nine_term[1] / (x + 1.0);
  for (int k = 2; k <= 8; ++k) sum += nine_term[k] / (x + static_cast<double>(k));
  const T t = x + 7.5;
  return (x + 0.5) * log(t) + half_log_two_pi - t + log(sum);
}

// Below 0.5: log Gamma(z) = log pi - log sin(pi z) - log Gamma(1 - z)
template <class T>
T reflected_log_gamma(const T& z) {
  if (z.value() < 0.5) {
    return log_gamma_series::log_pi - log(sin(log_gamma_series::pi * z)) - lanczos_log_gamma(1.0 - z);
  }
  return lanczos_log_gamma(z);
}

// How far a step's factor is from 1 in its value and in every partial.
double step_size(const df1_two_variable& delta) {
  return std::fmax(std::fabs(delta.value() - 1.0),
                   std::fmax(std::fabs(delta.partial_first()), std::fabs(delta.partial_second())));
}
double step_size(const df3_two_variable& delta) {
  double s = std::fabs(delta.value() - 1.0);
  for (int n = 1; n < 10; ++n) s = std::fmax(s, std::fabs(delta.component(n)));
  return s;
}

// The Lentz fraction, ending when a step changes it by a factor within
// tolerance of 1 in value and in every partial: with an integer shape b the
// value's fraction ends exactly at step b while its partials in b still
// change. More than 150 steps is fatal.
template <class T>
T lentz_fraction(const T& a, const T& b, double x, double tolerance) {
  const T qab = a + b, qap = a + 1.0, qam = a - 1.0;
  T c = constant<T>(1.0);
  T d = 1.0 - qab * x / qap;
  floor_denominator(d);
  d = 1.0 / d;
  T h = d;
  for (int n = 1; n <= 150; ++n) {
    const double m = n, m2 = 2.0 * n;
    const T alpha = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + alpha * d;
    floor_denominator(d);
    c = 1.0 + alpha / c;
    floor_denominator(c);
    d = 1.0 / d;
    h *= d * c;
    const T beta = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + beta * d;
    floor_denominator(d);
    c = 1.0 + beta / c;
    floor_denominator(c);
    d = 1.0 / d;
    const T delta = d * c;
    h *= delta;
    if (step_size(delta) < tolerance) return h;
  }
  ad_fatal("num interations exceeded \n", 1);
  return h;
}

// I_x(a, b) = x^a (1 - x)^b/(a B(a, b)) times the fraction at x, or by
// symmetry 1 minus the same at 1 - x with the shapes exchanged.
template <class T>
T incomplete_beta(const T& a, const T& b, double x, double tolerance) {
  if (x < 0.0 || x > 1.0) std::cerr << "Bad x in routine betai" << std::endl;
  T bt;
  if (x != 0.0 && x != 1.0) {
    bt = exp(reflected_log_gamma(a + b) - reflected_log_gamma(a) - reflected_log_gamma(b) + a * std::log(x) +
             b * std::log(1.0 - x));
  }
  if (x < (a.value() + 1.0) / (a.value() + b.value() + 2.0)) return bt * lentz_fraction(a, b, x, tolerance) / a;
  return 1.0 - bt * lentz_fraction(b, a, 1.0 - x, tolerance) / b;
}

// The third-order partials are those of the fraction as computed, so it runs
// until its steps reach rounding.
constexpr double first_order_tolerance = 1e-8;
constexpr double third_order_tolerance = 1e-14;

}  // namespace

df1_two_variable gammlnguts(const df1_two_variable& z) { return lanczos_log_gamma(z); }

df1_two_variable gammln(const df1_two_variable& z) { return reflected_log_gamma(z); }

df1_two_variable betacf(const df1_two_variable& a, const df1_two_variable& b, double x) {
  return lentz_fraction(a, b, x, first_order_tolerance);
}

df1_two_variable betai(const df1_two_variable& a, const df1_two_variable& b, double x, int) {
  return incomplete_beta(a, b, x, first_order_tolerance);
}

df3_two_variable gammln(const df3_two_variable& z) { return reflected_log_gamma(z); }

df3_two_variable betai(const df3_two_variable& a, const df3_two_variable& b, double x) {
  return incomplete_beta(a, b, x, third_order_tolerance);
}
