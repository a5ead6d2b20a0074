// Arithmetic of constant vectors: sums, differences and the dot product of two
// vectors, the operations of a vector with a scalar, the compound assignments,
// the sign change and the elementwise product and quotient. Results are new
// vectors over the first operand's range; nothing records derivatives.
#pragma once

#include "containers/dvector.hpp"

// Element by element; x and y must have the same lower and upper index
// (else status 1). An empty x gives an unallocated result.
dvector operator+(const dvector& x, const dvector& y);
dvector operator-(const dvector& x, const dvector& y);
// The sum of x(i) * y(i), added in index order from 0; equal bounds required.
double operator*(const dvector& x, const dvector& y);

// With a scalar, element by element over x's range.
dvector operator*(double d, const dvector& x);
dvector operator*(const dvector& x, double d);
// One division per element, not a product with the reciprocal.
dvector operator/(const dvector& x, double d);
dvector operator/(double d, const dvector& x);
dvector operator+(const dvector& x, double d);
dvector operator+(double d, const dvector& x);
dvector operator-(const dvector& x, double d);
dvector operator-(double d, const dvector& x);
// The sign of every element reversed.
dvector operator-(const dvector& x);

// Compound assignments change x in place (through a view they change its
// parent) and return it. With a vector the lower and upper indexes must be
// equal, else status 21.
dvector& operator+=(dvector& x, double d);
dvector& operator-=(dvector& x, double d);
dvector& operator*=(dvector& x, double d);
dvector& operator/=(dvector& x, double d);
dvector& operator+=(dvector& x, const dvector& y);
dvector& operator-=(dvector& x, const dvector& y);
// The same on a temporary handle, such as the view x(lb, ub) of a parent.
inline dvector& operator+=(dvector&& x, double d) { return x += d; }
inline dvector& operator-=(dvector&& x, double d) { return x -= d; }
inline dvector& operator*=(dvector&& x, double d) { return x *= d; }
inline dvector& operator/=(dvector&& x, double d) { return x /= d; }
inline dvector& operator+=(dvector&& x, const dvector& y) { return x += y; }
inline dvector& operator-=(dvector&& x, const dvector& y) { return x -= y; }

// a(i) * b(i) and a(i) / b(i); equal bounds required (else status 1).
dvector elem_prod(const dvector& a, const dvector& b);
dvector elem_div(const dvector& a, const dvector& b);
