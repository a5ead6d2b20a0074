// The robust-regression negative log-likelihood: each residual comes from a
// mixture of a normal component (weight 0.95) and a heavy-tailed component
// whose density falls off with the fourth power of the residual, both scaled
// by a^2 times the mean squared residual. It is built from recorded vector and
// scalar operations, so its derivatives come from the tape.
#pragma once

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "variables/prevariable.hpp"

// With r = obs - pred, q = r^2, v = mean(q) + 1e-80, A = a^2, n = size(r):
//   f = -sum log(0.95 exp(-q/(2Av)) + 0.018806327394106145/(1 + (q/(KAv))^2)) + n/2 log(Av)
// K = 9 here; obs and pred should have the same bounds.
dvariable robust_regression(const dvector& obs, const dvar_vector& pred, const dvariable& a);
// The same with a constant scale parameter and K = 1.
dvariable robust_regression(const dvector& obs, const dvar_vector& pred, double a);
