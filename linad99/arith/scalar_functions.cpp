// Elementary functions of scalar variables. Every function reads its operand's
// value, computes the result and its exact slope with the C mathematics
// library, and records one entry for a general derivative routine; the two
// lines above each give the value and its partial derivatives.
#include "arith/scalar_functions.hpp"

#include <cmath>

#include "engine/exit_hooks.hpp"

using scalar_record::scaled_result;
using scalar_record::unary_result;

// z = log(x)
// dz/dx = 1/x
prevariable& log(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::log(xv), x, 1.0 / xv);
}

// z = log10(x)
// dz/dx = (1/x)/2.3025851 (a rounded ln 10, kept so that results reproduce)
prevariable& log10(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::log10(xv), x, (1.0 / xv) / 2.3025851);
}

// z = sin(x)
// dz/dx = cos(x)
prevariable& sin(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::sin(xv), x, std::cos(xv));
}

// z = cos(x)
// dz/dx = -sin(x)
prevariable& cos(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::cos(xv), x, -std::sin(xv));
}

// z = tan(x)
// dz/dx = z^2 + 1
prevariable& tan(const prevariable& x) {
  const double t = std::tan(x.v->x);
  return unary_result(t, x, t * t + 1.0);
}

// z = asin(x)
// dz/dx = 1/sqrt(1 - x^2)
prevariable& asin(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::asin(xv), x, 1.0 / std::sqrt(1.0 - xv * xv));
}

// z = acos(x)
// dz/dx = -1/sqrt(1 - x^2)
prevariable& acos(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::acos(xv), x, -1.0 / std::sqrt(1.0 - xv * xv));
}

// z = atan(x)
// dz/dx = 1/(x^2 + 1)
prevariable& atan(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::atan(xv), x, 1.0 / (xv * xv + 1.0));
}

// z = sinh(x)
// dz/dx = cosh(x)
prevariable& sinh(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::sinh(xv), x, std::cosh(xv));
}

// z = cosh(x)
// dz/dx = sinh(x)
prevariable& cosh(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::cosh(xv), x, std::sinh(xv));
}

// z = tanh(x)
// dz/dx = 1 - z^2
prevariable& tanh(const prevariable& x) {
  const double t = std::tanh(x.v->x);
  return unary_result(t, x, 1.0 - t * t);
}

// z = atan(x)/2.8
// dz/dx = 1/((x^2 + 1)*2.8)
prevariable& sigmoid(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::atan(xv) / 2.8, x, 1.0 / ((xv * xv + 1.0) * 2.8));
}

// The quotient is copied into a variable of its own so that atan's entry
// names a slot of the pool; the slot goes back when u dies, after the entry
// that reads it has been pushed.
// z = atan(u), u = y/x
// dz/dy = x/(x^2 + y^2), dz/dx = -y/(x^2 + y^2)
prevariable& atan2(const prevariable& y, const prevariable& x) {
  dvariable u = y / x;
  return atan(u);
}

// z = atan(u), u = y/x
// dz/dx = -y/(x^2 + y^2)
prevariable& atan2(double y, const prevariable& x) {
  dvariable u = y / x;
  return atan(u);
}

// z = atan(u), u = y/x
// dz/dy = x/(x^2 + y^2)
prevariable& atan2(const prevariable& y, double x) {
  dvariable u = y / x;
  return atan(u);
}

// z = sqrt(x), x != 0
// dz/dx = 1/(2 sqrt(x))
prevariable& sqrt(const prevariable& x) {
  const double xv = x.v->x;
  // The slope is infinite at 0. The test comes first and holds with
  // recording off too, so a root at 0 never passes unnoticed.
  if (xv == 0.0) {
    ad_fatal("Attempting to take the derivative of sqrt(prevariable x) at x=0\n", 1);
  }
  const double r = std::sqrt(xv);
  return unary_result(r, x, 1.0 / (2.0 * r));
}

// z = sqrt(x), x != 0
// dz/dx = 1/(2 sqrt(x))
prevariable& sqr(const prevariable& x) { return sqrt(x); }

// z = (x*x)*x
// dz/dx = 3x^2
prevariable& cube(const prevariable& x) {
  const double xv = x.v->x;
  const double x2 = xv * xv;
  return scaled_result(x2 * xv, x, 3.0 * x2);
}

// z = (x*x)*(x*x)
// dz/dx = 4x^3
prevariable& fourth(const prevariable& x) {
  const double xv = x.v->x;
  const double x2 = xv * xv;
  return scaled_result(x2 * x2, x, 4.0 * x2 * xv);
}

// z = x*2^n
// dz/dx = 2^n
prevariable& ldexp(const prevariable& x, const int& n) {
  return unary_result(std::ldexp(x.v->x, n), x, std::pow(2.0, n));
}

// z = x*t, t = x^(d-1)
// dz/dx = d*t
prevariable& pow(const prevariable& x, double d) {
  const double xv = x.v->x;
  const double t = std::pow(xv, d - 1.0);
  return unary_result(xv * t, x, d * t);
}

// z = d^x
// dz/dx = log(d)*z
prevariable& pow(double d, const prevariable& x) {
  const double p = std::pow(d, x.v->x);
  return unary_result(p, x, std::log(d) * p);
}

// z = x*t, t = x^(y-1)
// dz/dx = y*t, dz/dy = x*t*log(x)
prevariable& pow(const prevariable& x, const prevariable& y) {
  const double xv = x.v->x, yv = y.v->x;
  const double t = std::pow(xv, yv - 1.0);
  prevariable& z = next_return_temporary();
  z.v->x = xv * t;
  scalar_record::stack()->set_gradient_stack(default_evaluation, &z.v->x, &x.v->x, yv * t,
                                             &y.v->x, xv * t * std::log(xv));
  return z;
}

// z = |x|
// dz/dx = +1 for x >= 0 (so +1 at 0), -1 for x < 0
prevariable& fabs(const prevariable& x) {
  const double xv = x.v->x;
  return unary_result(std::fabs(xv), x, xv >= 0.0 ? 1.0 : -1.0);
}
