// Deviates of the exponential, normal, gamma, Poisson, Cauchy and negative-
// binomial distributions, each drawn from a random_number_generator through
// better_rand(), whose numbers lie in (0, 1). The gamma and Poisson deviates
// keep the set-up values of their last parameter in function statics, so
// repeated calls with one parameter skip the set-up.
#pragma once

#include "special/random_number_generator.hpp"

// -log u, u redrawn while 0.
double expdev(const random_number_generator& rng);
// The polar method: v1 = 2 u1 - 1, v2 = 2 u2 - 1 until 0 < r = v1^2 + v2^2 < 1,
// then v1 sqrt(-2 log r / r). The pair's second deviate is discarded.
double gasdev(const random_number_generator& rng);
// Gamma deviate of shape a > 0 and unit scale: Ahrens and Dieter's GD (1982)
// for a >= 1 and GS (1974) for a < 1.
double sgamma(double a, const random_number_generator& rng);
// Poisson count of mean mu >= 0, as a double: products of uniforms below 12,
// rejection from a Lorentzian above (Press et al., Numerical Recipes, poidev).
double randpoisson(double mu, const random_number_generator& rng);
// Cauchy deviate of scale sqrt(2): inv_cumd_cauchy of one uniform.
double randcau(const random_number_generator& rng);
// Negative-binomial count of mean mu and variance mu tau: a Poisson count
// whose mean is a gamma deviate of mean mu and variance mu (tau - 1). tau must
// exceed 1 ("Error in randnegbinomial overdispersion must be >=1", status 1).
double randnegbinomial(double mu, double tau, const random_number_generator& rng);
