// The arctangent map of the sampling phases, its inverse and its numerical
// derivative (see the header for the map and its constants).
#include "parameters/monte_carlo_transforms.hpp"

#include <cmath>

#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"

namespace {
constexpr double truncated_pi = 3.1415927;
constexpr double inverse_truncated_pi = 0.31830988148145367;
}  // namespace

double set_value_mc(double y, double fmin, double fmax) {
  return fmin + (fmax - fmin) * (std::atan(y) * inverse_truncated_pi + 0.5);
}

dvariable set_value_mc(const prevariable& y, double fmin, double fmax) {
  dvariable t = atan(y) * inverse_truncated_pi + 0.5;
  return fmin + (fmax - fmin) * t;
}

double set_value_inv_mc(double v, double fmin, double fmax) {
  return std::tan(((v - fmin) / (fmax - fmin) - 0.5) * truncated_pi);
}

double set_value_inv_mc(const prevariable& v, double fmin, double fmax) {
  return set_value_inv_mc(value(v), fmin, fmax);
}

void set_value_mc(const dvar_vector& t, const dvar_vector& x, const int& ii, double fmin, double fmax) {
  int& i_flat = const_cast<int&>(ii);
  for (int i = t.indexmin(); i <= t.indexmax(); ++i) t(i) = set_value_mc(x(i_flat++), fmin, fmax);
}

void set_value_inv_mc(const dvar_vector& t, const dvector& y, const int& ii, double fmin, double fmax) {
  int& i_flat = const_cast<int&>(ii);
  dvector& flat = const_cast<dvector&>(y);
  for (int i = t.indexmin(); i <= t.indexmax(); ++i)
    flat(i_flat++) = set_value_inv_mc(t.elem_value(i), fmin, fmax);
}

// Beyond +-0.99999 (the ends of the sine map's flat range) the difference
// takes points on the inner side only, as the sine map's second difference
// does; a NaN falls through to the central form.
double ndfboundp_mc(double y, double fmin, double fmax, const double&) {
  const double h = 1e-6;
  const double f0 = set_value_mc(y, fmin, fmax);
  if (y > 0.99999) {
    return 2.0 * (f0 - set_value_mc(y - h, fmin, fmax)) / h -
           (f0 - set_value_mc(y - 2.0 * h, fmin, fmax)) / (2.0 * h);
  }
  if (y < -0.99999) {
    return 2.0 * (set_value_mc(y + h, fmin, fmax) - f0) / h -
           (set_value_mc(y + 2.0 * h, fmin, fmax) - f0) / (2.0 * h);
  }
  return (set_value_mc(y + h, fmin, fmax) - set_value_mc(y - h, fmin, fmax)) / (2.0 * h);
}
