// The covariance matrices that shape the MCMC proposals: the inverse Hessian
// of the estimation read back from the covariance file, the Hessian itself
// inverted here (with its correlations reduced for -mcrb), and the empirical
// covariance of an earlier chain's draws, which the Metropolis chain writes
// to P".ecm" (P the program name) at its end. Binary files hold raw int32
// and double values, matrices row after row. A reader that cannot go on
// prints its message on standard error and ends the process with status 1.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "strings/adstring.hpp"

// S (1..nvar square) from the covariance file ("quillet.cov", or P".cov"
// after -wd), with the stored bounded-transform flag in hbf and the stored
// scale vector in sscale (1..nvar). A stored count other than nvar ends.
void read_covariance_matrix(const dmatrix& S, int nvar, int& hbf, dvector& sscale);

// The scale vector of the covariance file, nvar set to its stored count.
dvector read_old_scale(int& nvar);

// S becomes the inverse of the Hessian file's matrix after its diagonal is
// divided by 10^e for each positive exponent e of P".bvs" (exponents that
// file lacks are 0). An inverse of a matrix that is not positive definite
// ends. scale is not used.
void read_hessian_matrix_and_scale(int nvar, const dmatrix& S, const dvector& scale);

// S becomes the covariance of the Hessian file (flag 0) or of P".bgs" (flag
// set) with its correlations reduced: the rows of the correlations' Cholesky
// factor, normalised and divided by their diagonal, have every entry beyond
// +-1 raised to the power given in magnitude (0.5 for a power outside
// (0, 1)), are normalised again and multiplied out into a correlation
// matrix, which the standard deviations turn back into a covariance. The
// steps go to the text file "corrtest".
void read_hessian_matrix_and_scale1(int nvar, const dmatrix& S, double power, int flag);

// S (caller-allocated, nvar square) from P".ecm". A file that is missing or
// holds fewer than nvar^2 values ends, since the chain would factor
// whatever S held. name is not used.
void read_empirical_covariance_matrix(int nvar, const dmatrix& S, const adstring& name);

// Writes P".ecm": sumsq/n - mean mean' with mean = sum/n, the covariance of
// n draws whose sum and sum of outer products are given; its eigenvalues,
// ascending, go to standard output first. name is not used.
void write_empirical_covariance_matrix(int n, const dvector& sum, const dmatrix& sumsq, adstring& name);
