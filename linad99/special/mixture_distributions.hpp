// Distribution functions used by heavy-tailed proposal distributions: two
// normal-Cauchy mixtures, and the inverse of the standard normal distribution
// function taken from log p, which stays usable for p too close to 0 or 1 to
// be passed directly.
#pragma once

// 0.95 cumd_norm(x) + 0.05 cumd_cauchy(x).
double cumd_mixture(const double& x);
// 0.98 cumd_norm(x) + 0.02 cumd_cauchy(x).
double cumd_mixture_02(const double& x);
// For x = log p with 0 < p < 1, the z with Phi(z) = p (absolute error about
// 4.5e-4). An x at or above 0 is reported on standard error and gives 0.
double inv_cumd_norm_ln(const double& x);
