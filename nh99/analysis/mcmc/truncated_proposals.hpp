// Proposal steps of the MCMC code drawn inside a box of bounds, with the log
// density of each draw so that a Metropolis-Hastings sampler can correct for
// the truncation. One-dimensional draws invert a distribution function
// (normal, Cauchy, or the 0.95 normal-Cauchy mixture) over the allowed
// stretch; multivariate draws go coordinate by coordinate through a
// lower-triangular factor so that every coordinate keeps its bounds. All
// random numbers come from better_rand. Results are written through the
// constant references, as throughout the proposal code.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// ---- One dimension: bounds x1 < x2 in standardized units ----

// y from the standard normal truncated to (x1, x2); lp = -y^2/2 -
// log(Phi(x2) - Phi(x1)). Bounds both beyond -5 or both beyond 5 go through
// the log tail probabilities, where Phi itself has no digits left.
void get_bounded_normal(double x1, double x2, const double& y, const double& lp, long& seed);
// No draw: lp for the given y by the same three regimes.
void get_bounded_normal_virtual(double x1, double x2, const double& y, double& lp);
// y from the Cauchy distribution of scale sqrt(2) truncated to (x1, x2);
// lp = -log(C(x2) - C(x1)) - log(1 + y^2/2).
void get_bounded_cauchy(double x1, double x2, const double& y, const double& lp, long& seed);
// y from the mixture F = 0.95 Phi + 0.05 C truncated to (x1, x2);
// lp = log_likelihood_mixture(y) - log(F(x2) - F(x1)).
void get_bounded_mixture(double x1, double x2, const double& y, const double& lp, long& seed);

// ---- n dimensions: step bounds a, b (1..n), lower-triangular factor ch ----

// y = ch w with each w(i) a truncated normal draw whose bounds keep y(j)
// inside (a(j), b(j)) given the earlier draws; lp = the sum of the draws' lp.
// a and b are used as work space and overwritten; y must be zero on entry.
void generate_actual_multivariate(int n, const dvector& a, const dvector& b, const dmatrix& ch, long& seed,
                                  const double& lp, const dvector& y);
// The same with truncated Cauchy draws.
void generate_actual_multivariate_cauchy(int n, const dvector& a, const dvector& b, const dmatrix& ch,
                                         long& seed, const double& lp, const dvector& y);
// The same with truncated mixture draws.
void generate_actual_multivariate_mixture(int n, const dvector& a, const dvector& b, const dmatrix& ch,
                                          long& seed, const double& lp, const dvector& y);
// No draw: for given standardized values w the same walk, lp = minus the sum
// of the virtual normal lp values. a and b are overwritten.
void generate_virtual_multivariate(int n, const dvector& a, const dvector& b, const dmatrix& ch,
                                   const double& lp, const dvector& w);

// A new y (1..n) from the Cauchy scheme on copies of a and b; flag = 0 and
// lq = n/2 + lp.
dvector bounded_multivariate_cauchy(int n, const dvector& a, dvector& b, const dmatrix& ch, long& seed,
                                    const double& lp, double& lq, const int& flag);
// A new y (1..n) from the mixture scheme on copies of a and b; flag = 0.
dvector bounded_multivariate_mixture(int n, const dvector& a, dvector& b, const dmatrix& ch, long& seed,
                                     const double& lp, const int& flag);
// A two-component proposal: with probability 1 - x a draw under ch1 (flag
// 0), otherwise under ch2 (flag 1); the other component's lp is the virtual
// one of m1 y or m2 y. lp2 then loses n log 3, and lmix = log((1 - x) e^r +
// x e^s) with r = n/2 + lp1, s = n/2 + lp2, formed without overflow.
dvector bounded_robust_multivariate_normal(int n, const dvector& a, dvector& b, const dmatrix& ch1,
                                           const dmatrix& ch2, const dmatrix& m1, const dmatrix& m2, double x,
                                           long& seed, const double& lp1, const double& lp2, double& lmix,
                                           const int& flag);
