// Random vectors for the Monte Carlo routine: each element a standard normal,
// a normal of standard deviation 1/3, or a Cauchy (scale sqrt 2) deviate,
// drawn by inverting its distribution function at a better_rand number, with
// the log densities of the vector under the three components.
#pragma once

#include "containers/dvector.hpp"

// Fills v(1)..v(n) with deviates of the kind type (0 normal, 2 normal / 3,
// 1 Cauchy; any other type the Cauchy quantile of 0.5, that is 0, without a
// draw). The sums are written through the constant references: lq (set to 0
// first) receives the log standard normal density, lc (set to 0 first) the
// log Cauchy density, and ln3 (not reset: the caller gives its start) has the
// log density of the normal of standard deviation 1/3 added.
void multivariate_mixture(const dvector& v, int n, long& seed, const double& lq, const double& lc,
                          const double& ln3, int type);
