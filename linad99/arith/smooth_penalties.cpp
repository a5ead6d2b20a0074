// Smooth floors, bounded exponentials and smoothed steps. The recorded forms
// are composed of the recorded scalar operations, except sfabs and
// torvs_kludge1, which push one entry each with their exact slope. The lines
// above each family give its value and its derivatives.
#include "arith/smooth_penalties.hpp"

#include <cmath>

#include "arith/constant_scalar_functions.hpp"
#include "arith/scalar_functions.hpp"

using scalar_record::unary_result;

// z = x for x >= eps, else eps/(2 - x/eps); pen += 0.01 (x - eps)^2 below eps
// dz/dx = 1, else 1/(2 - x/eps)^2; d(pen)/dx = 0, else 0.02 (x - eps)
double posfun(const double& x, double eps, const double& pen) {
  if (x >= eps) return x;
  const_cast<double&>(pen) += 0.01 * ((x - eps) * (x - eps));
  return eps / (2.0 - x / eps);
}

dvariable posfun(const dvariable& x, double eps, const prevariable& pen) {
  if (x >= eps) return x;
  const_cast<prevariable&>(pen) += 0.01 * square(x - eps);
  return eps / (2.0 - x / eps);
}

dvariable posfun(const dvariable& x, double eps, const dvariable& pen) {
  return posfun(x, eps, static_cast<const prevariable&>(pen));
}

// z = 1 for x >= eps, else 1/(2 - x/eps)^2: the slope of posfun's value
double dfposfun(const double& x, double eps) {
  if (x >= eps) return 1.0;
  const double d = 2.0 - x / eps;
  return 1.0 / (d * d);
}

// The same as a recorded variable: dz/dx = 0 above eps, else 2/(eps (2 - x/eps)^3)
dvariable dfposfun(const prevariable& x, double eps) {
  if (x >= eps) return dvariable(1);
  return 1.0 / square(2.0 - x / eps);
}

// z = 0 for x >= eps, else 0.02 (x - eps): the slope of posfun's penalty increment
double dfposfun1(const double& x, double eps) {
  if (x >= eps) return 0.0;
  return 0.02 * (x - eps);
}

// z = x for x >= eps, else eps/(1 + r + r^2 + r^3) with r = (eps - x)/eps;
// pen += 0.01 r^9 below eps
double posfun2(const double& x, double eps, const double& pen) {
  if (x >= eps) return x;
  const double r = (eps - x) / eps;
  const double r2 = r * r;
  const double r3 = r2 * r;
  const_cast<double&>(pen) += 0.01 * cube(r3);
  return eps / (((1.0 + r) + r2) + r3);
}

// dz/dx = 1 above eps; below, through t = (eps - x)/eps with dt/dx = -1/eps:
// dz/dt = -eps (1 + 2t + 3t^2)/(1 + t + t^2 + t^3)^2, d(pen)/dt = 0.09 t^8
dvariable posfun2(const dvariable& x, double eps, const prevariable& pen) {
  if (x >= eps) return x;
  dvariable y = eps - x;
  dvariable t = y / eps;
  dvariable t2 = t * t;
  dvariable t3 = t2 * t;
  const_cast<prevariable&>(pen) += 0.01 * cube(t3);
  return eps / (((1.0 + t) + t2) + t3);
}

// z = exp(x) on [-b, b]; exp(b)(1 + 2(x - b))/(1 + x - b) above;
// exp(-b)(1 - x - b)/(1 + 2(-x - b)) below (where a NaN goes)
double mfexp(double x, double b) {
  if (x <= b && x >= -b) return std::exp(x);
  if (x > b) return std::exp(b) * (1.0 + 2.0 * (x - b)) / (1.0 + x - b);
  return std::exp(-b) * (1.0 - x - b) / (1.0 + 2.0 * (-x - b));
}

double mfexp(double x) { return mfexp(x, 60.0); }

// dz/dx = exp(x) on [-b, b]; exp(b)/(1 + x - b)^2 above;
// exp(-b)/(1 + 2(-x - b))^2 below
dvariable mfexp(const prevariable& x, double b) {
  if (x <= b) {
    if (x >= -b) return dvariable(exp(x));
    const prevariable& num = (1.0 - x) - b;
    const prevariable& den = 1.0 + 2.0 * ((-x) - b);
    return dvariable((std::exp(-b) * num) / den);
  }
  const prevariable& num = 1.0 + 2.0 * (x - b);
  const prevariable& den = (1.0 + x) - b;
  return dvariable((std::exp(b) * num) / den);
}

dvariable mfexp(const prevariable& x) { return mfexp(x, 60.0); }

// z = |x| for |x| > 0.001; x^2 (2000 - 10^6 x) for 0 <= x <= 0.001;
// x^2 (2000 + 10^6 x) for -0.001 <= x < 0
double sfabs(double x) {
  if (std::fabs(x) > 0.001) return std::fabs(x);
  if (x >= 0.0) return (x * x) * (2000.0 - 1e6 * x);
  return (x * x) * (2000.0 + 1e6 * x);
}

dvector sfabs(const dvector& v) {
  dvector z(v.indexmin(), v.indexmax());
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) z(i) = sfabs(v(i));
  return z;
}

// z = sfabs(x)
// dz/dx = sign(x) for |x| > 0.001, else (4000 - 3 10^6 x) x for x >= 0, (4000 + 3 10^6 x) x below
prevariable& sfabs(const prevariable& x) {
  const double xv = x.v->x;
  double slope;
  if (std::fabs(xv) > 0.001) {
    slope = xv >= 0.0 ? 1.0 : -1.0;
  } else if (xv >= 0.0) {
    slope = (4000.0 - 3e6 * xv) * xv;
  } else {
    slope = (4000.0 + 3e6 * xv) * xv;
  }
  return unary_result(sfabs(xv), x, slope);
}

namespace {
// p(t) = 24t^3 - 64t^4 + 48t^5 rises from 0 to 1/2 on [0, 1/2] with
// p'(0) = 0 and p'(1/2) = 1, so 1 - p(1 - t) continues it smoothly to 1.
double step_rise(double t) {
  const double t3 = t * t * t;
  return 24.0 * t3 - 64.0 * t3 * t + 48.0 * t3 * t * t;
}
double step_slope(double t) {
  const double t2 = t * t;
  return 72.0 * t2 - 256.0 * t2 * t + 240.0 * t2 * t2;
}
}  // namespace

// z = p(a) for a <= 0.5, else 1 - p(1 - a), with a = x - trunc(x)
// dz/dx = p'(a), else p'(1 - a)
prevariable& torvs_kludge1(const prevariable& x) {
  const double xv = x.v->x;
  const double a = xv - std::trunc(xv);
  if (a <= 0.5) return unary_result(step_rise(a), x, step_slope(a));
  const double s = 1.0 - a;
  return unary_result(1.0 - step_rise(s), x, step_slope(s));
}

// z = 0.5 (x + y)
// dz/dx = 0.5, dz/dy = 0.5
dvariable avg(const prevariable& x, const prevariable& y) { return dvariable(0.5 * (x + y)); }

// z = x*x
double upick(double x) { return x * x; }
