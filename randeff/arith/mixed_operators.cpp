// Mixed operators of df1b2variables, constant vectors and df1b2 vectors.
// Where a constant element meets the variable in a difference, it is first
// made a variable of its own (with its initialisation record).
#include "arith/mixed_operators.hpp"

#include "arith/elementwise_result.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "containers/dvector.hpp"

df1b2vector operator+(const df1b2variable& y, const dvector& d) {
  return elementwise_over(d, [&](double c) { return c + y; });
}

// Addition commutes, so the overload above does the work and leaves the same records.
df1b2vector operator+(const dvector& d, const df1b2variable& y) { return y + d; }

df1b2vector operator*(const dvector& d, const df1b2variable& y) {
  return elementwise_over(d, [&](double c) { return c * y; });
}

df1b2vector operator-(const dvector& d, const df1b2variable& y) {
  // No scalar difference takes a plain number, so c becomes a temporary variable and the
  // difference of two variables applies.
  return elementwise_over(d, [&](double c) { return df1b2variable(c) - y; });
}

df1b2vector operator-(const df1b2variable& y, const dvector& d) {
  // The operand order sets the sign: y = 5 and an element 2 give 3 with slope 1 in y, where d - y
  // gives -3 with slope -1.
  return elementwise_over(d, [&](double c) { return y - df1b2variable(c); });
}

df1b2vector operator-(const df1b2vector& x, const df1b2variable& y) {
  return elementwise_over(x, [&](const df1b2variable& e) { return e - y; });
}

df1b2vector operator-(const df1b2variable& y, const df1b2vector& x) {
  return elementwise_over(x, [&](const df1b2variable& e) { return y - e; });
}

df1b2vector operator/(double c, const df1b2vector& x) {
  return elementwise_over(x, [&](const df1b2variable& e) { return c / e; });
}

df1b2vector operator/(const df1b2vector& x, double c) {
  // The scalar quotient multiplies by 1/c: with c = 0 an element 2 becomes infinite and an element
  // 0 becomes NaN.
  return elementwise_over(x, [&](const df1b2variable& e) { return e / c; });
}

df1b2vector operator/(const df1b2variable& y, const df1b2vector& x) {
  return elementwise_over(x, [&](const df1b2variable& e) { return y / e; });
}

df1b2vector operator/(const df1b2vector& x, const df1b2variable& y) {
  return elementwise_over(x, [&](const df1b2variable& e) { return e / y; });
}

df1b2vector operator/(const dvector& d, const df1b2variable& y) {
  // Unlike the differences, the quotient has a scalar overload with a number on the left, so c
  // needs no variable of its own.
  return elementwise_over(d, [&](double c) { return c / y; });
}
