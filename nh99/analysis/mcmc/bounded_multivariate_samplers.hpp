// The proposal distributions of the Metropolis chain: each draws a step y =
// ch w through a lower-triangular factor ch, coordinate by coordinate, with
// every w(i) drawn from a one-dimensional distribution truncated to what is
// left of coordinate i's bounds once the earlier coordinates have moved, so
// that the step keeps every parameter inside its bounds. Each returns the
// log density of its draw; an evaluator (_mcmc) gives the log density of a
// given standardized step, which the chain needs for the reverse move.
// a and b are the lowest and highest step of each coordinate (+-1e90 when
// unbounded); the functions work on copies of them. Random numbers come from
// better_rand on the caller's seed. A slice whose normal mass is 1e-5 or less
// falls back to the Cauchy distribution (scale sqrt 2). Results go through
// the constant references, as throughout the proposal code.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "special/double_exponential_distribution.hpp"

// Truncated standard normal coordinates; lp is the log density of the
// truncated multivariate draw of w.
dvector bounded_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch, long& seed,
                                    const double& lp);
// lp of the given w under bounded_multivariate_normal; seed is not used.
void bounded_multivariate_normal_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch, long& seed,
                                      const double& lp, const dvector& w);

// Coordinates uniform on [-1, 1] cut to their bounds.
dvector bounded_multivariate_uniform(int n, const dvector& a, const dvector& b, dmatrix& ch, long& seed,
                                     const double& lp);
void bounded_multivariate_uniform_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch, long& seed,
                                       const double& lp, const dvector& w);

// The probing proposal: with probability 0.05 a draw whose coordinates mix
// the truncated normal with the truncated Cauchy at weight p, otherwise a
// truncated normal draw.
dvector new_probing_bounded_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch,
                                                long& seed, const double& lp, double p);
// Its reverse density; draws one uniform number per coordinate (discarded).
void new_probing_bounded_multivariate_normal_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch,
                                                  long& seed, const double& lp, const dvector& w, double p);

// The older probing proposal: every coordinate from the normal-Cauchy mixture.
dvector probing_bounded_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch,
                                            long& seed, const double& lp, double p);
void probing_bounded_multivariate_normal_mcmc(int n, const dvector& a, const dvector& b, dmatrix& ch,
                                              long& seed, const double& lp, const dvector& w, double p);

// A truncated normal draw through ch2 with probability x, else through ch1
// (no Cauchy fallback); mass receives the product of the slice masses.
dvector bounded_robust_multivariate_normal(int n, const dvector& a, const dvector& b, dmatrix& ch1,
                                           const dmatrix& ch2, double x, long& seed, const double& mass);

// a when a >= b, else b.
inline double ffmax(double a, double b) { return a >= b ? a : b; }
// a when a <= b, else b.
inline double ffmin(double a, double b) { return a <= b ? a : b; }
// Does nothing.
inline void bull(double) {}

// The double exponential distribution of unit scale and its inverse.
inline double cumd_exp(double x) { return cumd_exponential(x); }
inline double inv_cumd_exp(double p) { return inv_cumd_exponential(p); }
