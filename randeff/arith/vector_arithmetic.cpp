// Elementwise arithmetic of df1b2 vectors with scalars and constant vectors.
#include "arith/vector_arithmetic.hpp"

#include "arith/elementwise_result.hpp"
#include "arith/scalar_arithmetic.hpp"

df1b2vector operator*(const df1b2vector& x, double c) {
  return elementwise_result(x.indexmin(), x.indexmax(), [&](int i) { return x(i) * c; });
}

df1b2vector operator*(double c, const df1b2vector& x) {
  return elementwise_result(x.indexmin(), x.indexmax(), [&](int i) { return c * x(i); });
}

df1b2vector operator-(const df1b2vector& x) { return -1.0 * x; }
