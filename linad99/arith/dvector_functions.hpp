// Elementwise functions of constant vectors: the functions of the C
// mathematics library, the powers, the overflow-guarded exponential mfexp and
// the sign pattern sgn. Each result is a new vector over the operand's range;
// nothing records derivatives. sqr is the square root; squaring is square.
#pragma once

#include "containers/dvector.hpp"
#include "containers/ivector.hpp"

dvector sin(const dvector& v);
dvector cos(const dvector& v);
dvector tan(const dvector& v);
dvector asin(const dvector& v);
dvector acos(const dvector& v);
dvector atan(const dvector& v);
dvector sinh(const dvector& v);
dvector cosh(const dvector& v);
dvector tanh(const dvector& v);
dvector exp(const dvector& v);
dvector log(const dvector& v);
dvector log10(const dvector& v);
dvector sqrt(const dvector& v);
dvector sqr(const dvector& v);
dvector fabs(const dvector& v);

// v(i) * v(i) and v(i) * (v(i) * v(i)), allocated like v.
dvector square(const dvector& v);
dvector cube(const dvector& v);

dvector pow(const dvector& v, double e);
dvector pow(const dvector& v, int e);
dvector pow(double b, const dvector& v);
// pow(a(i), b(i)); the bounds must agree (shape_check, status 1).
dvector pow(const dvector& a, const dvector& b);

// exp(v(i)) below the cut c (60 by default); from the cut on, with
// t = v(i) - c, exp(c) (1 + 2t) / (1 + t), which grows to at most 2 exp(c)
// instead of overflowing. There is no cut for very negative arguments.
dvector mfexp(const dvector& v);
dvector mfexp(const dvector& v, double c);

// 1 where v(i) > 0 and -1 otherwise (zero and NaN give -1).
ivector sgn(const dvector& v);
