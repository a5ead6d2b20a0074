// Elementwise functions of constant vectors, each element computed from the
// operand's element by the C mathematics library. Each result is built in the
// one named vector the function returns, so an empty result is handed back
// without a copy (a copy of an unallocated vector warns).
#include "arith/dvector_functions.hpp"

#include <cmath>

#include "containers/shape_check.hpp"

namespace {

// A new vector over v's range with element i = f(v(i)).
template <class F>
dvector map_elements(const dvector& v, F f) {
  dvector result;
  // The result takes v's own lower and upper index, not a range starting at 0 or 1, so the same i
  // addresses both vectors in the loop. With an upper index below the lower one the loop body does
  // not run.
  result.allocate(v.indexmin(), v.indexmax());
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) result(i) = f(v(i));
  return result;
}

// Past the cut the exponential gives way to a rational curve. At t = 0 its value is exp(cut) and
// its slope is exp(cut) too, so the two pieces join without a jump or a kink. With cut 60 and x =
// 61, t = 1 and the result is 1.5 exp(60). A NaN x fails the comparison and comes out of the
// second formula as NaN.
double guarded_exp(double x, double cut) {
  if (x < cut) return std::exp(x);
  const double t = x - cut;
  return std::exp(cut) * (1.0 + 2.0 * t) / (1.0 + t);
}

}  // namespace

// std::sin and its neighbours are overloaded, so a bare name could not fix the type F; the lambda
// picks the double form.
dvector sin(const dvector& v) { return map_elements(v, [](double x) { return std::sin(x); }); }
dvector cos(const dvector& v) { return map_elements(v, [](double x) { return std::cos(x); }); }
dvector tan(const dvector& v) { return map_elements(v, [](double x) { return std::tan(x); }); }
dvector asin(const dvector& v) { return map_elements(v, [](double x) { return std::asin(x); }); }
dvector acos(const dvector& v) { return map_elements(v, [](double x) { return std::acos(x); }); }
dvector atan(const dvector& v) { return map_elements(v, [](double x) { return std::atan(x); }); }
dvector sinh(const dvector& v) { return map_elements(v, [](double x) { return std::sinh(x); }); }
dvector cosh(const dvector& v) { return map_elements(v, [](double x) { return std::cosh(x); }); }
dvector tanh(const dvector& v) { return map_elements(v, [](double x) { return std::tanh(x); }); }
dvector exp(const dvector& v) { return map_elements(v, [](double x) { return std::exp(x); }); }
// No domain test is made: an element of 0 gives minus infinity and a negative one NaN.
dvector log(const dvector& v) { return map_elements(v, [](double x) { return std::log(x); }); }
dvector log10(const dvector& v) { return map_elements(v, [](double x) { return std::log10(x); }); }
dvector sqrt(const dvector& v) { return map_elements(v, [](double x) { return std::sqrt(x); }); }
dvector sqr(const dvector& v) { return map_elements(v, [](double x) { return std::sqrt(x); }); }
dvector fabs(const dvector& v) { return map_elements(v, [](double x) { return std::fabs(x); }); }

dvector square(const dvector& v) { return map_elements(v, [](double x) { return x * x; }); }
dvector cube(const dvector& v) { return map_elements(v, [](double x) { return x * (x * x); }); }

dvector pow(const dvector& v, double e) {
  return map_elements(v, [e](double x) { return std::pow(x, e); });
}

dvector pow(const dvector& v, int e) {
  // Converted once, so every element goes through the same double power as in the overload above.
  const double de = e;
  return map_elements(v, [de](double x) { return std::pow(x, de); });
}

dvector pow(double b, const dvector& v) {
  return map_elements(v, [b](double x) { return std::pow(b, x); });
}

dvector pow(const dvector& a, const dvector& b) {
  dvector result;
  // Bounds are compared, not lengths: 1..3 against 0..2 is a mismatch although both hold three
  // elements.
  if (a.indexmin() != b.indexmin() || a.indexmax() != b.indexmax()) {
    char signature[] = "dvector pow(_CONST dvector& v1,_CONST dvector& v2)";
    shape_check(a, b, signature);
    return result;
  }
  result.allocate(a.indexmin(), a.indexmax());
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) result(i) = std::pow(a(i), b(i));
  return result;
}

// With this cut the results stay below 2 exp(60), about 2.3e26.
dvector mfexp(const dvector& v) { return mfexp(v, 60.0); }

dvector mfexp(const dvector& v, double c) {
  return map_elements(v, [c](double x) { return guarded_exp(x, c); });
}

ivector sgn(const dvector& v) {
  // Built here because map_elements returns a dvector. Elements -2, 0, 3 give -1, -1, 1.
  ivector result;
  result.allocate(v.indexmin(), v.indexmax());
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) result(i) = v(i) > 0 ? 1 : -1;
  return result;
}
