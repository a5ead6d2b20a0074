// Elementwise arithmetic of df1b2 vectors with scalars and constant vectors,
// and the dot products with constant vectors (one product and one += record
// per element, into an accumulator that starts at 0).
#include "arith/vector_arithmetic.hpp"

#include "arith/elementwise_result.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "containers/dvector.hpp"

df1b2vector operator*(const df1b2vector& x, double c) {
  return elementwise_over(x, [&](const df1b2variable& e) { return e * c; });
}

df1b2vector operator*(double c, const df1b2vector& x) {
  return elementwise_over(x, [&](const df1b2variable& e) { return c * e; });
}

df1b2vector operator+(const df1b2vector& x, double c) {
  return elementwise_over(x, [&](const df1b2variable& e) { return c + e; });
}

df1b2vector operator+(double c, const df1b2vector& x) { return x + c; }

// The element minus the constant, as a constant sum with -c.
df1b2vector operator-(const df1b2vector& x, double c) { return x + (-c); }

df1b2vector operator-(const df1b2vector& x) { return -1.0 * x; }

df1b2vector operator*(const df1b2vector& x, const df1b2variable& y) {
  return elementwise_over(x, [&](const df1b2variable& e) { return y * e; });
}

df1b2vector operator*(const df1b2variable& y, const df1b2vector& x) { return x * y; }

df1b2vector operator+(const df1b2vector& x, const df1b2variable& y) {
  return elementwise_over(x, [&](const df1b2variable& e) { return y + e; });
}

df1b2vector operator+(const df1b2variable& y, const df1b2vector& x) { return x + y; }

df1b2vector operator*(const df1b2variable& y, const dvector& d) {
  return elementwise_over(d, [&](double c) { return y * c; });
}

df1b2variable operator*(const df1b2vector& x, const dvector& d) {
  df1b2variable r(0.0);
  for (int i = d.indexmin(); i <= d.indexmax(); ++i) r += x(i) * d(i);
  return r;
}

df1b2variable operator*(const dvector& d, const df1b2vector& x) {
  df1b2variable r(0.0);
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) r += d(i) * x(i);
  return r;
}
