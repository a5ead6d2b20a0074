// The sine, logistic and arctangent bound maps, their inverses and
// derivatives. The recorded forms are composed of recorded scalar operations,
// so the value and the penalty both carry their exact derivatives; each opens
// a ring level of its own so that its temporaries never overwrite its caller's.
#include "parameters/bound_transforms.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "arith/scalar_functions.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/return_arrays.hpp"

namespace {

const double half_pi = 1.5707963267948966;
// The arctangent map's pi is truncated.
const double atan_pi = 3.1415926;

bool sine_map() { return gradient_structure::Hybrid_bounded_flag == 0; }

// t = 1/(1 + exp(-x)), or exp(x)/(1 + exp(x)) from -20 down, so that exp never
// overflows; v = fmin + (fmax - fmin) t.
double logistic_map(double x, double fmin, double fmax) {
  double t;
  if (x > -20) {
    t = 1.0 / (1.0 + std::exp(-x));
  } else {
    const double e = std::exp(x);
    t = e / (1.0 + e);
  }
  return fmin + (fmax - fmin) * t;
}

prevariable& logistic_map(const prevariable& x, double fmin, double fmax) {
  if (x > -20) return fmin + (fmax - fmin) * (1.0 / (1.0 + exp(-x)));
  const prevariable& e = exp(x);
  return fmin + (fmax - fmin) * (e / (1.0 + e));
}

// log(4 z (1 - z)) with guards: 0 at the centre, negative towards the bounds.
double log_centre_distance(double z) {
  return std::log(z + 1e-40) + std::log(1.0 - z + 1e-40) + std::log(4.0);
}

// Moves a value outside [fmin, fmax] just inside, announcing the move.
double move_inside(double x, double fmin, double fmax) {
  if (x < fmin) {
    if (ad_printf) ad_printf("variable out of bounds in boundpin: variable = %lg", x);
    if (ad_printf) ad_printf("; min = %lg", fmin);
    if (ad_printf) ad_printf("; max = %lg\n", fmax);
    x = std::min(fmin + 0.001, fmin + 0.01 * (fmax - fmin));
  }
  if (x > fmax) {
    if (ad_printf) ad_printf("variable out of bounds in boundpin: variable = %lg", x);
    if (ad_printf) ad_printf("; min = %lg", fmin);
    if (ad_printf) ad_printf("; max = %lg\n", fmax);
    x = std::max(fmax - 0.001, fmax - 0.01 * (fmax - fmin));
  }
  return x;
}

// v = fmin + r z, z = 0.5 + a sin(x pi/2); pen -= (1e-6/r) log(4 z (1 - z))
// dv/dx = r a (pi/2) cos(x pi/2); dpen/dx = -(1e-6/r) (1/z - 1/(1 - z)) dz/dx
prevariable& penalised_sine_map(const prevariable& x, double fmin, double fmax,
                                const prevariable& fpen) {
  const double r = fmax - fmin;
  const prevariable& z = 0.5 + 0.4999999999999999 * sin(x * half_pi);
  prevariable pen(fpen);
  pen -= (1e-6 / r) * (log(z + 1e-40) + log(1.0 - z + 1e-40) + std::log(4.0));
  return fmin + r * z;
}
}  // namespace

// The result is recorded after the penalty, so it is the last thing recorded.
dvariable boundp(const prevariable& x, double fmin, double fmax, const prevariable& fpen) {
  RETURN_ARRAYS_INCREMENT();
  dvariable v(sine_map() ? penalised_sine_map(x, fmin, fmax, fpen) : logistic_map(x, fmin, fmax));
  RETURN_ARRAYS_DECREMENT();
  return v;
}

dvariable boundp(const prevariable& x, double fmin, double fmax, const prevariable& fpen,
                 double s) {
  return boundp(x / s, fmin, fmax, fpen);
}

double boundp(double x, double fmin, double fmax, const double& fpen) {
  if (!sine_map()) return logistic_map(x, fmin, fmax);
  const double r = fmax - fmin;
  const double z = 0.5 + 0.499999999999999 * std::sin(x * half_pi);
  const_cast<double&>(fpen) -= 0.001 / r * log_centre_distance(z);
  return fmin + r * z;
}

double boundp(double x, double fmin, double fmax) {
  if (!sine_map()) return logistic_map(x, fmin, fmax);
  const double z = 0.5 + 0.5 * std::sin(x * half_pi);
  return fmin + (fmax - fmin) * z;
}

// Sine: asin(2 (x - fmin)/r - 1)/(pi/2); logistic: -log(t'), t' = (fmax - x)/(x - fmin),
// guarded by 1e-20 so that a value on either bound maps to a finite x.
double boundpin(double x, double fmin, double fmax) {
  x = move_inside(x, fmin, fmax);
  if (sine_map()) return std::asin(2 * (x - fmin) / (fmax - fmin) - 1) / half_pi;
  return -std::log(1e-20 + (fmax - x) / (x - fmin + 1e-20));
}

double boundpin(double x, double fmin, double fmax, double s) {
  return boundpin(x, fmin, fmax) * s;
}

double boundpin(const prevariable& x, double fmin, double fmax) {
  return boundpin(value(x), fmin, fmax);
}

double boundpin(const prevariable& x, double fmin, double fmax, double s) {
  return boundpin(value(x), fmin, fmax) * s;
}

// Sine: z = (r a pi/2) cos(x pi/2) with a = 0.499999999999999; dz/dx = -(r a (pi/2)^2) sin(x pi/2)
// Logistic: z = r e/(1 + e)^2, e = exp(-x) (exp(x) from -20 down, the same function of x);
// dz/dx = r s (1 - s)(1 - 2 s) with s = 1/(1 + exp(-x))
namespace {
prevariable& logistic_slope(const prevariable& x, double r) {
  const prevariable& e = x > -20 ? exp(-x) : exp(x);
  const prevariable& t = e / square(1.0 + e);
  if (value(t) == 0) std::cout << "error in dfboundp" << std::endl;
  return r * t;
}
}  // namespace

dvariable dfboundp(const prevariable& x, double fmin, double fmax) {
  RETURN_ARRAYS_INCREMENT();
  const double r = fmax - fmin;
  dvariable d(sine_map() ? ((r * 0.499999999999999) * half_pi) * cos(x * half_pi)
                         : logistic_slope(x, r));
  RETURN_ARRAYS_DECREMENT();
  return d;
}

double ndfboundp(double x, double fmin, double fmax, const double& /*fpen*/) {
  const double r = fmax - fmin;
  if (sine_map()) return ((r * 0.499999999999999) * half_pi) * std::cos(x * half_pi);
  const double e = x > -20 ? std::exp(-x) : std::exp(x);
  return r * e / ((1.0 + e) * (1.0 + e));
}

// The three evaluations are made in the order written, so fpen receives its
// three penalties in a fixed order.
double nd2fboundp(double x, double fmin, double fmax, const double& fpen) {
  const double h = 1e-6;
  if (x < -0.99999) {
    const double f0 = boundp(x, fmin, fmax, fpen);
    const double f1 = boundp(x + h, fmin, fmax, fpen);
    const double f2 = boundp(x + 2.0 * h, fmin, fmax, fpen);
    return (f0 - 2.0 * f1 + f2) / 1e-12;
  }
  if (x > 0.99999) {
    const double f0 = boundp(x - 2.0 * h, fmin, fmax, fpen);
    const double f1 = boundp(x - h, fmin, fmax, fpen);
    const double f2 = boundp(x, fmin, fmax, fpen);
    return (f0 - 2.0 * f1 + f2) / 1e-12;
  }
  const double f0 = boundp(x + h, fmin, fmax, fpen);
  const double f1 = boundp(x, fmin, fmax, fpen);
  const double f2 = boundp(x - h, fmin, fmax, fpen);
  return (f0 - 2.0 * f1 + f2) / 1e-12;
}

// v = fmin + r (atan(x)/3.1415926 + 0.5); pen += 0.1 (x -+ 12)^2 beyond +-12
// dv/dx = r/(3.1415926 (1 + x^2)); dpen/dx = 0.2 (x -+ 12) beyond +-12
// The penalty is recorded first, so the result is the last thing recorded.
dvariable dfatan1(dvariable x, double fmin, double fmax, const prevariable& fpen) {
  RETURN_ARRAYS_INCREMENT();
  prevariable pen(fpen);
  if (x < -12.0) pen += 0.1 * square(x + 12.0);
  if (x > 12.0) pen += 0.1 * square(x - 12.0);
  dvariable v(fmin + (fmax - fmin) * (atan(x) / atan_pi + 0.5));
  RETURN_ARRAYS_DECREMENT();
  return v;
}

double dftinv(double x, double fmin, double fmax) {
  if (x <= fmin) {
    if (ad_printf) ad_printf("variable out of bounds in dftinv\nvariable = %lg", x);
    if (ad_printf) ad_printf("lower bound = %lg", fmin);
    if (ad_printf) ad_printf("upper bound = %lg\n", fmax);
    x = std::min(fmin + 0.001, fmin + 0.01 * (fmax - fmin));
  }
  return std::tan(((x - fmin) / (fmax - fmin) - 0.5) * atan_pi);
}

// !(fmin < fmax) also refuses a NaN bound.
void check_bounds(const char* name, double fmin, double fmax) {
  if (fmin < fmax) return;
  std::ostringstream text;
  text << "Error allocating bounded parameter " << (name ? name : "") << "\n minb = " << fmin
       << " maxb = " << fmax << "; the lower bound must be less than the upper bound\n";
  ad_fatal(text.str(), 1);
}
