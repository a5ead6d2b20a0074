// Ascending sorts of real and integer vectors, with an optional companion that
// reports the permutation, and row sorts of matrices by one column. All share
// one quicksort with an explicit stack of NSTACK entries, straight insertion
// for short ranges and a pseudo-random partition element, so results (the
// order of equal keys included) are the same on every run.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"

// A new vector over v's range holding v's values in ascending order; v is not
// changed. A stack of NSTACK entries that proves too small ends the run with
// status 1 (60 entries suffice for any vector that fits in memory).
dvector sort(const dvector& v, int NSTACK = 60);
ivector sort(const ivector& v, int NSTACK = 60);

// The sorted copy as above. index, written through although it is passed as a
// constant reference, must have v's size; it is renumbered to v's range and
// holds at position k the index in v of the k-th smallest value.
dvector sort(const dvector& v, const ivector& index, int NSTACK = 60);
ivector sort(const ivector& v, const ivector& index, int NSTACK = 60);

// A new matrix over m's row range whose row k is a copy of the row of m with
// the k-th smallest value in the given column; row k keeps the column range of
// m's row k. The row sort always uses a stack of 60 entries; NSTACK is unused.
dmatrix sort(const dmatrix& m, int column, int NSTACK = 60);
imatrix sort(const imatrix& m, int column, int NSTACK = 60);
