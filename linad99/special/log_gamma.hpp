// The logarithm of the gamma function and log-factorials, for constants and
// variables. Constants use the six-term Lanczos series, variables the
// nine-term series with the reflection formula below 0.5; the variable forms
// record the series' own derivative (the digamma function of the series).
// The incomplete gamma and beta functions, the count densities and the
// binomial coefficients build on these.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// ---- Constants --------------------------------------------------------------
// The six-term series, meant for z > 0: nothing tests the argument, so 0 and
// the negative integers give infinite or NaN values, and other negative
// arguments a value of the series alone (there is no reflection).

double gammln(double z);
// log Gamma(n + 1): n + 1 is formed and the series takes 1 off it again.
double factln(double n);
// Element i is gammln or factln of element i, over the argument's range.
dvector gammln(const dvector& z);
dvector factln(const dvector& n);

// ---- Variables --------------------------------------------------------------

// log Gamma(z) by the nine-term series, for z >= 0.5; one entry whose slope
// is the series' derivative.
dvariable gammlnguts(const prevariable& z);
// gammlnguts(z) from 0.5 up; below, log pi - log(sin(pi z)) - gammlnguts(1 - z)
// in recorded operations. The logarithm is of sin(pi z) itself, so the result
// is NaN where the sine is negative, on (-1, 0) for one.
dvariable gammln(const prevariable& z);
// gammln(n + 1).
dvariable factln(const prevariable& n);
// Element i is gammln(v_i) or gammln(v_i + 1), over the argument's range, as
// one entry for the whole vector.
dvar_vector gammln(const dvar_vector& v);
dvar_vector factln(const dvar_vector& v);
