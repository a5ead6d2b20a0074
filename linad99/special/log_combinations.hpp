// log C(n, k) = log Gamma(n + 1) - log Gamma(k + 1) - log Gamma(n - k + 1), the
// logarithm of the binomial coefficient extended to real n and k, for any mix
// of constants and variables, scalars and vectors. Constant terms come from
// the constant series, variable terms from the variable log-gamma function.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// ---- Constants --------------------------------------------------------------

// factln(n) - factln(k) - factln(n - k).
double log_comb(double n, double k);
// Element i from the scalar form on element i of each vector. Both vectors
// must have the same bounds; otherwise the run ends with status 1.
dvector log_comb(const dvector& n, const dvector& k);
// Element i is log_comb(n, k_i), over k's range.
dvector log_comb(double n, const dvector& k);

// ---- Variables --------------------------------------------------------------
// (gammln(n + 1) - gammln(k + 1)) - gammln((n - k) + 1), each term by the
// constant or variable log-gamma function as its argument is; n - k is taken
// into a variable of its own.

dvariable log_comb(const prevariable& n, double k);
dvariable log_comb(double n, const prevariable& k);
dvariable log_comb(const prevariable& n, const prevariable& k);

// Element i from the scalar form with the scalar first argument and element i
// of the vector, over the vector's range.
dvar_vector log_comb(const prevariable& n, const dvector& k);
dvar_vector log_comb(double n, const dvar_vector& k);
dvar_vector log_comb(const prevariable& n, const dvar_vector& k);

// Element i from the scalar form on element i of each vector; the bounds must
// agree as for constants.
dvar_vector log_comb(const dvar_vector& n, const dvector& k);
dvar_vector log_comb(const dvector& n, const dvar_vector& k);
dvar_vector log_comb(const dvar_vector& n, const dvar_vector& k);
