// Arithmetic of constant vectors. Elements are read and written through the
// accessors, so the safe build tests every index. Each result is built in the
// one named vector a function returns, so an empty result is handed back
// without a copy (a copy of an unallocated vector warns).
#include "arith/dvector_arithmetic.hpp"

#include "engine/exit_hooks.hpp"

namespace {

bool same_bounds(const dvector& x, const dvector& y) {
  return x.indexmin() == y.indexmin() && x.indexmax() == y.indexmax();
}

// A new vector over x's range with element i = f(x(i)).
template <class F>
dvector map_elements(const dvector& x, F f) {
  dvector result;
  result.allocate(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) result(i) = f(x(i));
  return result;
}

// A new vector over x's range with element i = f(x(i), y(i)), or, when the
// bounds differ, the message with the status and an empty vector.
template <class F>
dvector combine_elements(const dvector& x, const dvector& y, const char* mismatch, int status, F f) {
  dvector result;
  if (!same_bounds(x, y)) {
    ad_fatal(mismatch, status);
    return result;
  }
  result.allocate(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) result(i) = f(x(i), y(i));
  return result;
}

}  // namespace

dvector operator+(const dvector& x, const dvector& y) {
  return combine_elements(
      x, y, "Index bounds do not match in dvector operator + (_CONST dvector&,_CONST dvector&)\n", 1,
      [](double a, double b) { return a + b; });
}

dvector operator-(const dvector& x, const dvector& y) {
  return combine_elements(
      x, y, "Index bounds do not match in dvector operator - (_CONST dvector&,_CONST dvector&)\n", 1,
      [](double a, double b) { return a - b; });
}

double operator*(const dvector& x, const dvector& y) {
  if (!same_bounds(x, y)) {
    ad_fatal("Index bounds do not match in dvector operator * (_CONST dvector&,_CONST dvector&)\n", 1);
    return 0.0;
  }
  double sum = 0.0;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) sum += x(i) * y(i);
  return sum;
}

dvector operator*(double d, const dvector& x) {
  return map_elements(x, [d](double a) { return d * a; });
}

dvector operator*(const dvector& x, double d) {
  return map_elements(x, [d](double a) { return d * a; });
}

dvector operator/(const dvector& x, double d) {
  return map_elements(x, [d](double a) { return a / d; });
}

dvector operator/(double d, const dvector& x) {
  return map_elements(x, [d](double a) { return d / a; });
}

dvector operator+(const dvector& x, double d) {
  return map_elements(x, [d](double a) { return d + a; });
}

dvector operator+(double d, const dvector& x) {
  return map_elements(x, [d](double a) { return d + a; });
}

dvector operator-(const dvector& x, double d) {
  return map_elements(x, [d](double a) { return a - d; });
}

dvector operator-(double d, const dvector& x) {
  return map_elements(x, [d](double a) { return d - a; });
}

dvector operator-(const dvector& x) {
  return map_elements(x, [](double a) { return -a; });
}

dvector& operator+=(dvector& x, double d) {
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x(i) += d;
  return x;
}

dvector& operator-=(dvector& x, double d) {
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x(i) -= d;
  return x;
}

dvector& operator*=(dvector& x, double d) {
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x(i) *= d;
  return x;
}

dvector& operator/=(dvector& x, double d) {
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x(i) /= d;
  return x;
}

dvector& operator+=(dvector& x, const dvector& y) {
  if (!same_bounds(x, y)) {
    ad_fatal(" Incompatible array bounds in dvector& operator += (_CONST dvector&)\n", 21);
    return x;
  }
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x(i) += y(i);
  return x;
}

dvector& operator-=(dvector& x, const dvector& y) {
  if (!same_bounds(x, y)) {
    ad_fatal(" Incompatible array bounds in dvector& operator -= (_CONST dvector&)\n", 21);
    return x;
  }
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) x(i) -= y(i);
  return x;
}

dvector elem_prod(const dvector& a, const dvector& b) {
  return combine_elements(
      a, b, "Index bounds do not match in dvector elem_prod(_CONST dvector&,_CONST dvector&)\n", 1,
      [](double p, double q) { return p * q; });
}

dvector elem_div(const dvector& a, const dvector& b) {
  return combine_elements(
      a, b, "Index bounds do not match in dvector elem_div(_CONST dvector&,_CONST dvector&)\n", 1,
      [](double p, double q) { return p / q; });
}
