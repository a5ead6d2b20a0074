// Interpolation of tabulated constant data by a cubic spline: the second
// derivatives at the knots from one tridiagonal solve, with a natural end or
// a given first derivative at each end, and the spline's value at a point,
// its interval found by bisection. Nothing is recorded.
//
// Knots and values may start at any index. The routines read them as if
// numbered from 1 and leave every vector they are given numbered from the
// knots' first index, so values or second derivatives that started elsewhere
// end with the knots' numbering.
#pragma once

#include "containers/dvector.hpp"

// The second derivatives of the spline through (x(i), y(i)), over x's bounds;
// yp1 and ypn are the first derivatives at the first and last knot; one above
// 9.9e29 (such as 1e30) selects the natural end, second derivative 0. The knots
// must increase; nothing tests it. When y's length differs from x's,
// " Incompatible bounds in input to spline" goes to standard error and the
// spline runs through the knots that have values, the others getting second
// derivative 0. Fewer than two knots give second derivatives of 0.
dvector spline(const dvector& x, const dvector& y, double yp1, double ypn);
// The spline's value at u; points outside the knots are extrapolated with
// the cubic of the first or last interval. Equal neighbouring knots give a
// non-finite value. Only the knots that have both a value and a second
// derivative are read.
double splint(const dvector& x, const dvector& y, const dvector& y2, double u);

// Knots, values and their second derivatives as one callable object. x and y
// share the caller's vectors, so later changes to them are seen; y2 is its own.
class cubic_spline_function {
 public:
  dvector x;
  dvector y;
  dvector y2;

  cubic_spline_function(const dvector& x, const dvector& y, double yp1, double ypn);
  double operator()(double u) const;
  // Over u's bounds, element i = the spline at u(i).
  dvector operator()(const dvector& u) const;
};
