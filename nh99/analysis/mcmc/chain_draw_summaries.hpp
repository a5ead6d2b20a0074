// Two summaries of a chain's draws for programs that use the library from
// outside a model run: a ring store of selected reported values, and the
// log Bayes factor estimate from the draws' log-likelihoods.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"

// Stores v(index(k)) in store(k, pos) for k = 1..index.indexmax() and
// advances pos. A pos past the last column of store's first row first
// starts the ring again at column 1 and sets wrapped to 1.
void save_mcmc_for_gui1(const dvector& v, dmatrix& store, int& pos, int& wrapped, ivector& index);

// Iterates the log Bayes factor lbf from the log-likelihoods v(1..n) of n
// draws with mixing weight d, printing "initial log bayes factor" and each
// iterate on standard output, until an iterate moves less than 1e-5. An
// iterate that is not a number (a log-likelihood that is not one, or an
// empty sum) ends the iteration instead of looping on it.
void newton_raftery_bayes_estimate_new(double lbf, int n, const dvector& v, double d);
