// The logistic curve and its slope, as sequences of recorded scalar
// operations. q = e^-x above the threshold -20 and e^x at and below it: the
// curve is a + (b - a)/(1 + q) in the first case and a + (b - a) q/(1 + q) in
// the second, the same value, and the slope (b - a) q/(1 + q)^2 reads the
// same in both.
#include "special/logistic_curve.hpp"

#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "engine/return_arrays.hpp"

namespace {

constexpr double threshold = -20.0;

bool from_negative_exponent(const prevariable& x) { return value(x) > threshold; }

// q = e^-x above the threshold, e^x at and below it.
dvariable exponent_term(const prevariable& x) {
  if (from_negative_exponent(x)) return exp(-x);
  return exp(x);
}

// (b - a) q/(1 + q)^2
dvariable slope(double a, double b, const prevariable& q) { return (b - a) * q / square(1.0 + q); }

}  // namespace

// z = a + (b - a)/(1 + e^-x)
// dz/dx = (b - a) e^-x/(1 + e^-x)^2
dvariable logistic(double a, double b, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const dvariable q = exponent_term(x);
  dvariable z;
  if (from_negative_exponent(x)) {
    z = a + (b - a) / (1.0 + q);
  } else {
    z = a + ((b - a) * q) / (1.0 + q);
  }
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// z = (b - a) e^-x/(1 + e^-x)^2
// dz/dx = (b - a) e^-x (e^-x - 1)/(1 + e^-x)^3
dvariable dflogistic(double a, double b, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const dvariable q = exponent_term(x);
  dvariable z = slope(a, b, q);
  RETURN_ARRAYS_DECREMENT();
  return z;
}

// z = log((b - a) e^-x/(1 + e^-x)^2)
// dz/dx = (e^-x - 1)/(1 + e^-x)
dvariable log_der_logistic(double a, double b, const prevariable& x) {
  RETURN_ARRAYS_INCREMENT();
  const dvariable q = exponent_term(x);
  dvariable z = log(slope(a, b, q));
  RETURN_ARRAYS_DECREMENT();
  return z;
}
