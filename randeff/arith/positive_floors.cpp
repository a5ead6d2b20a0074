// The posfun family on df1b2variables, composed of recorded operations.
#include "arith/positive_floors.hpp"

#include "arith/elementary_functions.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"

namespace {

// 2 - x/eps, the denominator of the floor below eps.
df1b2variable floor_denominator(const df1b2variable& x, double eps) { return df1b2variable(2.0) - x / eps; }

}  // namespace

df1b2variable posfun(const df1b2variable& x, double eps, df1b2variable& pen) {
  // For positive eps, an x below eps keeps the denominator above 1, so the quotient stays
  // positive: x = 0 gives eps/2, x = -eps gives eps/3.
  if (*x.u >= eps) return x;
  const df1b2variable e(eps);
  const df1b2variable t = x - e;
  pen += 0.01 * square(t);
  return eps / floor_denominator(x, eps);
}

df1b2variable posfun(const df1b2variable& x, double eps) {
  if (*x.u >= eps) return x;
  return eps / floor_denominator(x, eps);
}

df1b2variable posfun2(const df1b2variable& x, double eps, df1b2variable& pen) {
  if (*x.u >= eps) return x;
  const df1b2variable e(eps);
  // y is 0 at the join and grows as x falls; x = 0 gives y = 1, value eps/4 and penalty 0.01,
  // whatever the size of eps.
  const df1b2variable y = (e - x) / eps;
  const df1b2variable y2 = y * y;
  const df1b2variable y3 = y2 * y;
  pen += 0.01 * y3;
  return eps / (((1.0 + y) + y2) + y3);
}

df1b2variable dfposfun(const df1b2variable& x, double eps) {
  if (*x.u >= eps) return df1b2variable(1.0);
  // The eps factors cancel in the derivative; the slope is 1/4 at x = 0 and tends to 1 at eps.
  return 1.0 / square(floor_denominator(x, eps));
}

df1b2vector posfun(const df1b2vector& v, double eps, df1b2variable& pen) {
  df1b2vector z(v.indexmin(), v.indexmax());
  // Penalties of all elements below eps add up in pen, on top of its incoming value.
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) z(i) = posfun(v(i), eps, pen);
  return z;
}
