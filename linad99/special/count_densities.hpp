// Probabilities of counts for likelihoods of count data: the Poisson
// distribution with mean mu and the negative binomial distribution with mean
// mu and overdispersion tau, the ratio of variance to mean (variance mu tau).
// The count x is always a constant; the variable forms are built from
// recorded operations and the variable log-gamma function, so their
// derivatives in mu and tau are exact. Arguments are in the order x, mu, tau.
//
// A negative count has probability 0 under both distributions, but the
// log-gamma series has no meaning there: every form gives NaN for x < 0.
// mu and tau are not tested beyond the limits below, so mu <= 0 reaches the
// logarithms with their own behaviour.
#pragma once

#include "variables/prevariable.hpp"

// x log mu - mu - log Gamma(x + 1).
double log_density_poisson(double x, double mu);
dvariable log_density_poisson(double x, const prevariable& mu);

// With size r = mu/((tau - 1) + 1e-120) (the addend keeps tau = 1 finite);
// tau = 1 itself is the Poisson limit, whose log P these forms return there:
//   log P = log Gamma(x + r) - log Gamma(r) - log Gamma(x + 1) + r log r + x log mu
//           - (r + x) log(r + mu).
// tau below 1 ends the run (status 1) with "tau <=1 in log_negbinomial_density ";
// the variable density form refuses tau = 1 too.
double log_density_negbinomial(double x, double mu, double tau);
dvariable log_negbinomial_density(double x, const prevariable& mu, const prevariable& tau);
// exp(log P); the constant form's message names negbinomial_density.
double density_negbinomial(double x, double mu, double tau);
dvariable negbinomial_density(double x, const prevariable& mu, const prevariable& tau);
