// Logistic curve, double-exponential distribution, bounder and the
// probability tweaker of df1b2variables, as sequences of recorded operations.
// The logistic forms switch at -20 between e^-x and e^x so that neither
// exponential overflows; both branches give the same function.
#include "special_functions/smooth_transforms.hpp"

#include "arith/elementary_functions.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "special/function_tweaker.hpp"

namespace {

constexpr double logistic_switch = -20.0;

bool from_negative_exponent(const df1b2variable& x) { return *x.u > logistic_switch; }

// q = e^-x above the switch, e^x at and below it.
df1b2variable exponent_term(const df1b2variable& x) {
  if (from_negative_exponent(x)) return exp(-1.0 * x);
  return exp(x);
}

// (b - a) q/(1 + q)^2
df1b2variable logistic_slope(double a, double b, const df1b2variable& q) {
  const df1b2variable one_plus_q = 1.0 + q;
  return ((b - a) * q) / (one_plus_q * one_plus_q);
}

}  // namespace

df1b2variable logistic(double a, double b, const df1b2variable& x) {
  const df1b2variable q = exponent_term(x);
  if (from_negative_exponent(x)) return a + (b - a) / (1.0 + q);
  return a + ((b - a) * q) / (1.0 + q);
}

df1b2variable dflogistic(double a, double b, const df1b2variable& x) { return logistic_slope(a, b, exponent_term(x)); }

df1b2variable log_der_logistic(double a, double b, const df1b2variable& x) {
  return log(logistic_slope(a, b, exponent_term(x)));
}

df1b2variable cumd_exponential(const df1b2variable& x) {
  if (*x.u <= 0.0) return 0.5 * exp(x);
  return df1b2variable(1.0) - 0.5 * exp(-1.0 * x);
}

df1b2variable inv_cumd_exponential(const df1b2variable& p) {
  if (*p.u <= 0.5) return log(2.0 * p);
  return -1.0 * log(2.0 * (df1b2variable(1.0) - p));
}

df1b2variable bounder(const df1b2variable& x, double min, double max, double scale) {
  const df1b2variable y = x / scale;
  df1b2variable z;
  if (*y.u < 20.0) {
    const df1b2variable e = exp(y);
    z = e / (1.0 + e);
  } else {
    z = 1.0 / (1.0 + exp(-1.0 * y));
  }
  return min + (max - min) * z;
}

df1b2function_tweaker::df1b2function_tweaker(double eps, double mult)
    : mult(mult), eps(eps), coffs(function_tweaker(eps, mult).coffs) {}

df1b2variable df1b2function_tweaker::operator()(const df1b2variable& x) const {
  const double xu = *x.u;
  if (xu >= eps && xu <= 1.0 - eps) return x;
  const df1b2variable y = xu < eps ? x : df1b2variable(1.0) - x;
  const df1b2variable y2 = y * y;
  const df1b2variable y3 = y2 * y;
  const df1b2variable y4 = y3 * y;
  const df1b2variable y5 = y4 * y;
  const df1b2variable lift = (((y + mult * eps) + coffs(3) * y5) + coffs(2) * y4) + coffs(1) * y3;
  if (xu < eps) return lift;
  return df1b2variable(1.0) - lift;
}
