// Elementary functions of scalar variables: exponentials and logarithms,
// trigonometric and hyperbolic functions, roots, powers and absolute value.
// Each computes its value with the C mathematics library into a ring
// temporary and records one gradient-stack entry carrying the exact slope,
// like the arithmetic operators; atan2 is composed of recorded operations.
#pragma once

#include <cmath>

#include "arith/scalar_arithmetic.hpp"

namespace scalar_record {
// Stores z in the next ring temporary and records dz/dx = dzdx for the
// general routine; the entry names no second operand, so the sweep touches
// x alone.
inline prevariable& unary_result(double z, const prevariable& x, double dzdx) {
  prevariable& t = next_return_temporary();
  t.v->x = z;
  stack()->set_gradient_stack(default_evaluation, &t.v->x, &x.v->x, dzdx, nullptr, 0.0);
  return t;
}
// The same for routines that read the slope alone (default_evaluation2).
inline prevariable& scaled_result(double z, const prevariable& x, double dzdx) {
  prevariable& t = next_return_temporary();
  t.v->x = z;
  stack()->set_gradient_stack2(default_evaluation2, &t.v->x, &x.v->x, dzdx);
  return t;
}
}  // namespace scalar_record

// Exponential and logarithms. log10's slope divides by 2.3025851, not by
// the exact natural logarithm of 10. exp is inline: it is the inner loop of
// every log-linear model.
// z = exp(x)
// dz/dx = exp(x)
inline prevariable& exp(const prevariable& x) {
  const double e = std::exp(x.v->x);
  return scalar_record::unary_result(e, x, e);
}
prevariable& log(const prevariable& x);
prevariable& log10(const prevariable& x);

// Trigonometric and hyperbolic functions.
prevariable& sin(const prevariable& x);
prevariable& cos(const prevariable& x);
prevariable& tan(const prevariable& x);
prevariable& asin(const prevariable& x);
prevariable& acos(const prevariable& x);
prevariable& atan(const prevariable& x);
prevariable& sinh(const prevariable& x);
prevariable& cosh(const prevariable& x);
prevariable& tanh(const prevariable& x);
// atan(x)/2.8: a smooth step from -pi/5.6 to pi/5.6.
prevariable& sigmoid(const prevariable& x);

// atan of the quotient first/second: the principal value in (-pi/2, pi/2),
// so atan2(-1, -1) is pi/4. Composed of a recorded quotient and atan.
prevariable& atan2(const prevariable& y, const prevariable& x);
prevariable& atan2(double y, const prevariable& x);
prevariable& atan2(const prevariable& y, double x);

// Roots and powers. sqr is the square root, like sqrt; square squares.
// sqrt and sqr of a value equal to 0 are fatal (status 1), recording or not.
prevariable& sqrt(const prevariable& x);
prevariable& sqr(const prevariable& x);
// square is inline: squared residuals are the inner loop of most objectives.
// z = x*x
// dz/dx = 2x
inline prevariable& square(const prevariable& x) {
  const double xv = x.v->x;
  return scalar_record::scaled_result(xv * xv, x, 2.0 * xv);
}
prevariable& cube(const prevariable& x);
prevariable& fourth(const prevariable& x);
prevariable& ldexp(const prevariable& x, const int& n);
prevariable& pow(const prevariable& x, double d);
prevariable& pow(double d, const prevariable& x);
// For x <= 0 the slope in y is NaN or infinite, and it reaches y's adjoint.
prevariable& pow(const prevariable& x, const prevariable& y);

// The absolute value, with slope +1 at 0.
prevariable& fabs(const prevariable& x);
