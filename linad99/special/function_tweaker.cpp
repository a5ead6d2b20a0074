// The end-point tweaks. The coefficients solve the 3 x 3 system that makes
// the polynomial part P(x) = c1 x^3 + c2 x^4 + c3 x^5 cancel the floor at eps
// with vanishing first and second derivatives there.
#include "special/function_tweaker.hpp"

#include "arith/scalar_arithmetic.hpp"
#include "containers/dmatrix.hpp"
#include "linalg/linear_solve.hpp"

namespace {

// (c1, c2, c3) with P(e) = -e mult, P'(e) = 0, P''(e) = 0.
dvector end_coefficients(double e, double mult) {
  const double e2 = e * e;
  const double e3 = e2 * e;
  const double e4 = e3 * e;
  const double e5 = e4 * e;
  dmatrix system(1, 3, 1, 3);
  system(1, 1) = e3;
  system(1, 2) = e4;
  system(1, 3) = e5;
  system(2, 1) = 3 * e2;
  system(2, 2) = 4 * e3;
  system(2, 3) = 5 * e4;
  system(3, 1) = 6 * e;
  system(3, 2) = 12 * e2;
  system(3, 3) = 20 * e3;
  dvector rhs(1, 3);
  rhs(1) = -e * mult;
  rhs(2) = 0.0;
  rhs(3) = 0.0;
  return solve(system, rhs);
}

enum class zone { lower, identity, upper };

zone zone_of(double x, double eps) {
  if (x < eps) return zone::lower;
  if (x > 1.0 - eps) return zone::upper;
  return zone::identity;
}

// g(x) = ((eps mult + x) + c3 x^5) + c2 x^4 + c1 x^3, the powers as
// successive products held in Scalar locals.
template <class Scalar, class Argument>
Scalar near_end(const dvector& c, double floor, const Argument& x) {
  const Scalar x2 = x * x;
  const Scalar x3 = x2 * x;
  const Scalar x4 = x3 * x;
  const Scalar x5 = x4 * x;
  return ((floor + x) + c(3) * x5) + c(2) * x4 + c(1) * x3;
}

}  // namespace

function_tweaker::function_tweaker(double eps, double mult)
    : mult(mult), eps(eps), coffs(end_coefficients(eps, mult)) {}

// t = g(x) below eps, x on [eps, 1 - eps], 1 - g(1 - x) above
double function_tweaker::operator()(double x) const {
  switch (zone_of(x, eps)) {
    case zone::lower:
      return near_end<double>(coffs, eps * mult, x);
    case zone::upper:
      return 1.0 - near_end<double>(coffs, eps * mult, 1.0 - x);
    case zone::identity:
      break;
  }
  return x;
}

dfunction_tweaker::dfunction_tweaker(double eps, double mult)
    : mult(mult), eps(eps), coffs(end_coefficients(eps, mult)) {}

// t = g(x) below eps, x on [eps, 1 - eps], 1 - g(1 - x) above
// dt/dx = 1 + 3 c1 x^2 + 4 c2 x^3 + 5 c3 x^4 below, 1 between, g'(1 - x) above
dvariable dfunction_tweaker::operator()(const prevariable& x) const {
  switch (zone_of(value(x), eps)) {
    case zone::lower:
      return near_end<dvariable>(coffs, eps * mult, x);
    case zone::upper: {
      const dvariable y = 1.0 - x;
      return 1.0 - near_end<dvariable>(coffs, eps * mult, y);
    }
    case zone::identity:
      break;
  }
  return dvariable(x);
}
