// Distribution functions of the heavy-tailed proposal draws of the MCMC code:
// the log of a far normal tail by its asymptotic series, and the inverses and
// log densities (up to a constant) of two normal-Cauchy mixtures,
// 0.95 Phi + 0.05 C and 0.98 Phi + 0.02 C, with C the Cauchy distribution of
// scale sqrt(2). The mixtures' distribution functions are the special
// functions cumd_mixture and cumd_mixture_02.
#pragma once

// log(1 - Phi(x)) for x >= 2. A smaller x prints "arugument of
// ln_normal_tail_right must be > 2.0 you have " and x on standard error and
// ends the process with status 1.
double ln_normal_tail_right(const double& x);
// log Phi(x) for x <= -2, as ln_normal_tail_right(-x). A larger x prints
// "arugument of ln_normal_tail_left must be < -2.0 you have " and x and ends
// the process with status 1.
double ln_normal_tail_left(const double& x);
// The left form for x < 0, the right form otherwise: the log of the
// probability of the tail that x lies in.
double ln_normal_tail(const double& x);

// Inverse of 0.95 Phi + 0.05 C by a rational correction of the Cauchy
// quantile, good to a few parts in 1e3 of probability; odd about p = 1/2.
double inv_cumd_mixture(const double& p);
// The same for 0.98 Phi + 0.02 C.
double inv_cumd_mixture_02(const double& p);

// log(0.01254/(1 + x^2/2) + 0.379 exp(-x^2/2)), the log density of the 0.95
// mixture up to a constant.
double log_likelihood_mixture(const double& x);
// log(0.004502/(1 + x^2/2) + 0.391 exp(-x^2/2)), the same for the 0.98 mixture.
double log_likelihood_mixture_02(const double& x);
