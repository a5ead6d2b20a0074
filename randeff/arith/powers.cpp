// Powers of df1b2variables with the exponent, the base or both variable,
// their partials recorded as values ("HU" for one variable, "UZ" for two).
#include <cmath>

#include "arith/elementary_functions.hpp"
#include "arith/explicit_partials.hpp"

// z = x^d
// dz/dx = d x^(d-1), d2z/dx2 = d (d - 1) x^(d-2), d3z/dx3 = d (d - 1)(d - 2) x^(d-3)
df1b2variable pow(const df1b2variable& x, double d) {
  const double xu = *x.u;
  return unary_result(x, std::pow(xu, d), d * std::pow(xu, d - 1.0), d * (d - 1.0) * std::pow(xu, d - 2.0),
                      d * (d - 1.0) * (d - 2.0) * std::pow(xu, d - 3.0));
}

// z = c^x, L = ln c
// dz/dx = z L, d2z/dx2 = z L^2, d3z/dx3 = z L^3
df1b2variable pow(double c, const df1b2variable& x) {
  const double z = std::pow(c, *x.u);
  const double l = std::log(c);
  return unary_result(x, z, z * l, z * l * l, z * l * l * l);
}

// z = x^y, L = ln x
// f_x = y x^(y-1), f_y = z L, f_xx = y (y - 1) x^(y-2), f_xy = x^(y-1) (y L + 1), f_yy = z L^2,
// f_xxx = y (y - 1)(y - 2) x^(y-3), f_xxy = x^(y-2) (y (y - 1) L + 2y - 1),
// f_xyy = x^(y-1) L (y L + 2), f_yyy = z L^3
df1b2variable pow(const df1b2variable& x, const df1b2variable& y) {
  const double xu = *x.u;
  const double yu = *y.u;
  const double p3 = std::pow(xu, yu - 3.0);
  const double p2 = p3 * xu;
  const double p1 = p2 * xu;
  const double z = p1 * xu;
  const double l = std::log(xu);
  return binary_result(x, y, z,
                       {{yu * p1, z * l, yu * (yu - 1.0) * p2, p1 * (yu * l + 1.0), z * l * l,
                         yu * (yu - 1.0) * (yu - 2.0) * p3, p2 * (yu * (yu - 1.0) * l + 2.0 * yu - 1.0),
                         p1 * l * (yu * l + 2.0), z * l * l * l}});
}
