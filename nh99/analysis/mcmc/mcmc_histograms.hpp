// Posterior histograms of the reported quantities during a Metropolis chain,
// and the restart file P".hst" (P the program name) holding them with what a
// restarted chain needs: step sizes, means, spreads, the step scale factor,
// the chain's parameter values and its seed. Each quantity's grid is fixed
// once, from the early draws the chain keeps in P".mcm" (per draw: ndvar
// float32 values and one float32 log density): bins -nslots..nslots of width
// h = total_spread/(2 nslots + 1) s centred on the mean m, so bin j's centre
// is m + j h. A value goes to the bin nearest it (halves away from the
// centre), the end bins taking everything beyond.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// Allocates values (bin centres) and hist (counts) over 1..ndvar (ndvar the
// size of s) by -nslots..nslots, sets h, and fills the histograms from the
// first nsim records of P".mcm", weighting each draw by 1, or by exp(log
// density) when probflag is set. A file that cannot be opened or is short
// is reported on standard error and the histograms keep what was read.
void make_preliminary_hist(const dvector& s, const dvector& m, int nsim, const dmatrix& values, dmatrix& hist,
                           const dvector& h, int nslots, double total_spread, int probflag);

// Adds one draw, sample(1..ndvar), to the histograms.
void add_hist_values(const dvector& s, const dvector& m, const dmatrix& hist, dvector& sample, double logdens,
                     const dvector& h, int nslots, double total_spread, int probflag);

// Writes P".hst": the counts as densities, between one bin either side of
// each quantity's non-empty bins, labelled by its reported object.
void print_hist_data(const dmatrix& hist, const dmatrix& values, const dvector& h, dvector& m, const dvector& s,
                     const dvector& parsave, long seed, double scale_factor);

// Reads P".hst" back into the caller's hist, h, m, s, parsave, seed and
// scale_factor (the last written through its constant reference). Returns 1
// on success. A stored parameter count other than parsave's size, a file
// that cannot be opened or one that ends early or holds something else is
// reported on standard error and returns 0 with every argument as it was.
int read_hist_data(const dmatrix& hist, const dvector& h, dvector& m, const dvector& s, const dvector& parsave,
                   long& seed, const double& scale_factor);
