// What the Metropolis and the Hamiltonian chains set up alike: the check for
// reported quantities, the parameter counts, and the covariance that shapes
// their steps, chosen by the command line (-mcdiag, -mcec, -mcrb, else the
// saved covariance, or P".bgs" for -mcmc2).
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// True when the model registers reported (sdreport) quantities; otherwise
// the chains' message on standard error and false.
bool chain_has_reported_quantities();

// The number of active parameters counted with the random effects active
// (all_values, the length of the saved records) and the number the chain
// moves (sampled: without the random effects unless mcmc2_flag is set).
struct chain_counts {
  int all_values;
  int sampled;
};
chain_counts count_chain_parameters(int mcmc2_flag);

// Where the covariance came from: the sources that are already on the model
// scale (the covariance file and P".bgs" store the scale vector they were
// computed with) and those that are not.
enum class covariance_source { diagonal, empirical, reduced_correlation, covariance_file, bgs_file };

struct chain_covariance {
  dmatrix S;                   // nvar x nvar
  covariance_source source;
  dvector old_scale;           // the stored scale of the covariance file or P".bgs"; empty otherwise
};

// The covariance for nvar sampled parameters. -mcdiag gives dscale times the
// identity (with its message on standard output); -mcec the empirical
// covariance; -mcrb [N] the Hessian's with its correlations reduced by N/10
// (N 1..9, 5 by default, with a message for another N); else the saved
// covariance (mcmc2_flag 0) or P".bgs".
chain_covariance choose_chain_covariance(int nvar, double dscale, int mcmc2_flag);

// The covariance of P".bgs": int32 n, then n x n doubles. A file that cannot
// be opened or read, or of another size, ends the run through the exit hook.
dmatrix read_bgs_covariance(int nvar);
