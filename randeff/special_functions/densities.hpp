// Densities of df1b2variables for random-effects likelihoods: gamma,
// Poisson and negative binomial, composed of recorded operations.
#pragma once

#include "df1b2/df1b2variable.hpp"

// r log mu + (r - 1) log x - mu x - log Gamma(r), and its exponential.
df1b2variable log_gamma_density(const df1b2variable& x, const df1b2variable& r, const df1b2variable& mu);
df1b2variable log_gamma_density(const df1b2variable& x, double r, double mu);
df1b2variable gamma_density(const df1b2variable& x, const df1b2variable& r, const df1b2variable& mu);
df1b2variable gamma_density(const df1b2variable& x, double r, double mu);
// -mu + x log mu - log Gamma(x + 1).
df1b2variable log_density_poisson(double x, const df1b2variable& mu);
// The probability of the count x under the negative binomial with mean mu
// and variance tau mu. A tau of at most 1 writes "tau <=1 in
// log_negbinomial_density " on standard error and ends with status 1.
df1b2variable negbinomial_density(double x, const df1b2variable& mu, const df1b2variable& tau);
