// The square root as a function object, and log, exp, square, the guarded
// exponential, sine, cosine and arcsine with their derivatives recorded as
// values.
#include "arith/elementary_functions.hpp"

#include <cmath>

#include "arith/explicit_partials.hpp"
#include "arith/function_objects.hpp"

double sqrt_m5(double x) { return 0.5 / std::sqrt(x); }
double sqrt_m32(double x) { return -0.25 / (std::sqrt(x) * x); }
double sqrt_m52(double x) { return 3.0 / (std::sqrt(x) * 8.0 * x * x); }

namespace {
double sqrt_value(double x) { return std::sqrt(x); }
}  // namespace

df1b2function1 ADf1b2_sqrt(sqrt_value, sqrt_m5, sqrt_m32, sqrt_m52, "sqrt");

// z = sqrt(x)
// dz/dx = 1/(2 sqrt x), d2z/dx2 = -1/(4 x sqrt x), d3z/dx3 = 3/(8 x^2 sqrt x)
df1b2variable sqrt(const df1b2variable& x) { return ADf1b2_sqrt(x); }

// z = ln x
// dz/dx = 1/x, d2z/dx2 = -1/x^2, d3z/dx3 = 2/x^3
df1b2variable log(const df1b2variable& x) {
  const double r = 1.0 / *x.u;
  return unary_result(x, std::log(*x.u), r, -r * r, 2.0 * r * r * r);
}

// z = e^x
// dz/dx = d2z/dx2 = d3z/dx3 = e^x
df1b2variable exp(const df1b2variable& x) {
  const double e = std::exp(*x.u);
  return unary_result(x, e, e, e, e);
}

// z = x^2
// dz/dx = 2x, d2z/dx2 = 2, d3z/dx3 = 0
df1b2variable square(const df1b2variable& x) {
  const double xu = *x.u;
  return unary_result(x, xu * xu, 2.0 * xu, 2.0, 0.0);
}

// z = e^x on [-b, b]; e^b g(x - b) above, g(t) = (1 + 2t)/(1 + t); e^-b h(-x - b) below, h(s) = (1 + s)/(1 + 2s)
// above: dz/dx = e^b/(1 + t)^2, d2z/dx2 = -2 e^b/(1 + t)^3, d3z/dx3 = 6 e^b/(1 + t)^4
// below: dz/dx = e^-b/(1 + 2s)^2, d2z/dx2 = 4 e^-b/(1 + 2s)^3, d3z/dx3 = 24 e^-b/(1 + 2s)^4
df1b2variable mfexp(const df1b2variable& x) {
  constexpr double b = 60.0;
  const double xu = *x.u;
  if (xu > b) {
    const double e = std::exp(b);
    const double r = 1.0 / (1.0 + (xu - b));
    return unary_result(x, e * (1.0 + 2.0 * (xu - b)) * r, e * r * r, -2.0 * e * r * r * r, 6.0 * e * r * r * r * r);
  }
  if (xu < -b) {
    const double e = std::exp(-b);
    const double s = -xu - b;
    const double r = 1.0 / (1.0 + 2.0 * s);
    return unary_result(x, e * (1.0 + s) * r, e * r * r, 4.0 * e * r * r * r, 24.0 * e * r * r * r * r);
  }
  return exp(x);
}

// z = sin x
// dz/dx = cos x, d2z/dx2 = -sin x, d3z/dx3 = -cos x
df1b2variable sin(const df1b2variable& x) {
  const double s = std::sin(*x.u);
  const double c = std::cos(*x.u);
  return unary_result(x, s, c, -s, -c);
}

// z = cos x
// dz/dx = -sin x, d2z/dx2 = -cos x, d3z/dx3 = sin x
df1b2variable cos(const df1b2variable& x) {
  const double s = std::sin(*x.u);
  const double c = std::cos(*x.u);
  return unary_result(x, c, -s, -c, s);
}

// z = asin x, with a = 1/(1 - x^2), b = sqrt(a)
// dz/dx = b, d2z/dx2 = a b x, d3z/dx3 = 3 a x (a b x) + a b
df1b2variable asin(const df1b2variable& x) {
  const double xu = *x.u;
  const double a = 1.0 / (1.0 - xu * xu);
  const double b = std::sqrt(a);
  const double d2 = a * b * xu;
  return unary_result(x, std::asin(xu), b, d2, 3.0 * a * xu * d2 + a * b);
}
