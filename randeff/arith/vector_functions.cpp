// Elementwise functions of df1b2 vectors.
#include "arith/vector_functions.hpp"

#include "arith/elementary_functions.hpp"
#include "arith/elementwise_result.hpp"
#include "arith/explicit_partials.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "containers/dvector.hpp"

namespace {

// z = x^3
// dz/dx = 3x^2, d2z/dx2 = 6x, d3z/dx3 = 6
df1b2variable cube_of(const df1b2variable& x) {
  // At x = 2 the result has value 8 and derivatives 12, 12 and 6, passed on in that order, so no
  // intermediate product gets a record of its own.
  const double xu = *x.u;
  return unary_result(x, xu * xu * xu, 3.0 * xu * xu, 6.0 * xu, 6.0);
}

}  // namespace

df1b2vector pow(const df1b2vector& v, double d) {
  return elementwise_over(v, [&](const df1b2variable& e) { return pow(e, d); });
}

df1b2vector pow(const df1b2vector& v, const df1b2vector& w) {
  // The exponents set the range, so v must cover it: v over 1..5 with w over 2..3 gives a result
  // over 2..3.
  return elementwise_result(w.indexmin(), w.indexmax(), [&](int i) { return pow(v(i), w(i)); });
}

df1b2vector square(const df1b2vector& v) {
  // The lambda's argument is a single variable, which selects the scalar square and not this
  // function again.
  return elementwise_over(v, [](const df1b2variable& e) { return square(e); });
}

df1b2vector cube(const df1b2vector& v) {
  return elementwise_over(v, cube_of);
}

df1b2vector mfexp(const df1b2vector& v) {
  return elementwise_over(v, [](const df1b2variable& e) { return mfexp(e); });
}

df1b2vector first_difference(const df1b2vector& v) {
  // Values 1, 4, 9 over 1..3 give 3, 5 over 1..2; a single element leaves an empty range.
  return elementwise_result(v.indexmin(), v.indexmax() - 1, [&](int i) { return v(i + 1) - v(i); });
}

dvector value(const df1b2vector& v) {
  dvector z(v.indexmin(), v.indexmax());
  // Only the number behind u is copied, so derivatives do not reach the result.
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) z(i) = *v(i).u;
  return z;
}

int size_count(const df1b2vector& v) { return v.indexmax() - v.indexmin() + 1; }
