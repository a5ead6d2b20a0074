// Quotients with a variable denominator, their partials recorded as values
// ("HU" for a constant numerator, "UZ" for two variables). Division by a
// constant is the product by its reciprocal (products.cpp).
#include "arith/explicit_partials.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"

// z = c / x
// dz/dx = -z/x, d2z/dx2 = 2c/x^3, d3z/dx3 = -6c/x^4
df1b2variable operator/(double c, const df1b2variable& x) {
  const double r = 1.0 / *x.u;
  const double z = c * r;
  const double d1 = -z * r;
  const double d2 = -2.0 * r * d1;
  return unary_result(x, z, d1, d2, -3.0 * r * d2);
}

// z = x / y
// f_x = 1/y, f_y = -x/y^2, f_xx = 0, f_xy = -1/y^2, f_yy = 2x/y^3, f_xxx = f_xxy = 0, f_xyy = 2/y^3, f_yyy = -6x/y^4
df1b2variable operator/(const df1b2variable& x, const df1b2variable& y) {
  const double xu = *x.u;
  const double r = 1.0 / *y.u;
  const double r2 = r * r;
  const double r3 = r2 * r;
  return binary_result(x, y, xu * r, {{r, -xu * r2, 0.0, -r2, 2.0 * xu * r3, 0.0, 0.0, 2.0 * r3, -6.0 * xu * r3 * r}});
}
