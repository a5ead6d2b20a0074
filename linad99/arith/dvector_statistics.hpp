// Summary statistics of constant vectors: mean, population variance and
// standard deviation, the margins of leading and trailing zeros, first
// differences, and the regression criterion (the normal negative
// log-likelihood of residuals with the variance concentrated out).
#pragma once

#include "containers/dvector.hpp"

// The sum divided by the number of elements; NaN for an empty vector.
double mean(const dvector& x);
// Divisor n: the mean square (norm(x)^2 / n, through the norm) minus the
// squared mean. Rounding can leave it slightly below 0 for nearly constant
// vectors.
double var(const dvector& x);
// The square root of var, where a var below 0 counts as 0.
double std_dev(const dvector& x);

// Over a..b: the last index of the leading run of zeros, or a when x(a) is
// not 0, when every element is 0, or when the range is empty. NaN counts as
// not 0.
int minnz(const dvector& x);
// The first index of the trailing run of zeros, or b when x(b) is not 0,
// when every element is 0, or when the range is empty.
int maxnz(const dvector& x);

// Over a..b-1, element i = v(i + 1) - v(i); needs at least two elements
// (else status 1).
dvector first_difference(const dvector& v);

// (n / 2) log(s / n) with n the number of elements of obs and s the sum of
// the squared residuals obs - pred (equal bounds required).
double regression(const dvector& obs, const dvector& pred);
