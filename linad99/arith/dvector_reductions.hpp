// Reductions of constant vectors to one number: the sum, the squared and
// plain Euclidean norms and the extreme elements; and the squared norm of an
// integer vector. Sums are added in increasing index order starting from 0.
#pragma once

#include "containers/dvector.hpp"
#include "containers/ivector.hpp"

// 0 for an empty vector.
double sum(const dvector& v);
// v * v, the dot product of v with itself.
double norm2(const dvector& v);
// The square root of v * v; a sum that is not positive is returned as it is,
// so a zero vector gives 0 without calling the power function.
double norm(const dvector& v);
// The first of equal extremes wins. A vector without elements has none: it
// ends the run with status 1.
double min(const dvector& v);
double max(const dvector& v);

// The sum of the squares of the elements, in int arithmetic.
int norm2(const ivector& v);
