// The GHK simulator: the probability that a normal vector of covariance Sigma
// lies in the box lower < X <= upper, estimated by conditioning along the
// Cholesky factor of Sigma one coordinate at a time, with uniforms from the
// caller (one row of e per draw). Vectors, matrix and e's columns run from 1.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

// The average weight over the rows 1 ... (e's upper row bound) of e.
double ghk(const dvector& lower, const dvector& upper, const dmatrix& Sigma, const dmatrix& e);
// The weight of row i of e alone (1 for an empty box), after ghk_test.
double ghk(const dvector& lower, const dvector& upper, const dmatrix& Sigma, const dmatrix& e,
           int i);
// Returns when i is a row of e; otherwise writes "Index too low in function
// ghk -- min is " (or "Index too high in function ghk -- max is "), the
// bound, " you have " and i on standard error and ends the process with
// status 21 through the C library's exit.
void ghk_test(const dmatrix& e, int i);
