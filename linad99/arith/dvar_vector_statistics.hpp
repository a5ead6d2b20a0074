// Summary statistics of variable vectors: the mean, the variance and standard
// deviation with divisor n, the first differences, and the regression
// criterion (the normal negative log-likelihood with the variance
// concentrated out). The first differences are recorded as one entry; the
// rest are composed of recorded scalar and vector operations.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// sum(v) / n, n the number of elements; an empty vector gives 0/0.
dvariable mean(const dvar_vector& v);
// (norm(v)/sqrt(n))^2 - mean(v)^2: the mean square less the squared mean, not
// a centred sum, so a constant vector can come out slightly below 0.
dvariable var(const dvar_vector& v);
// The scalar square root of the same difference (NaN below 0; exactly 0 ends
// the run in the scalar square root, whose slope is infinite there).
dvariable std_dev(const dvar_vector& v);

// Over first..last-1: z(i) = v(i + 1) - v(i). Fewer than two elements end
// the run (status 1).
dvar_vector first_difference(const dvar_vector& v);

// (n/2) log(|obs - pred|^2 / n), n the number of elements of obs; the ranges
// must agree (else the run ends in the vector difference, status 1).
dvariable regression(const dvector& obs, const dvar_vector& pred);

// The derivative routine of first_difference, run by the reverse sweep.
void DF_first_diference();
