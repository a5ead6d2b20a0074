// Untransformed transfers between the model's variable storage and plain
// vectors, and the counts of flat-vector places. Analyses that perturb the
// model (Monte Carlo, MCMC, the standard-deviation report) copy the current
// values out first and put them back afterwards; nothing is recorded on the
// way out, and the way back is the recorded assignment of a number.
#pragma once

#include "containers/d3_array.hpp"
#include "containers/d4_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/size_count.hpp"
#include "variables/prevariable.hpp"

// ---- Model values out: y(ii) := value, then ii + 1 ----
// Unallocated containers, rows and slices are skipped and take no places.
void copy_value_to_vector(const prevariable& x, const dvector& y, const int& ii);
void copy_value_to_vector(const dvar_vector& x, const dvector& y, const int& ii);
void copy_value_to_vector(const dvar_matrix& x, const dvector& y, const int& ii);
void copy_value_to_vector(const dvar3_array& x, const dvector& y, const int& ii);

// ---- Model values back: element := y(ii) (recorded), then ii + 1 ----
void restore_value_from_vector(const prevariable& x, const dvector& y, const int& ii);
void restore_value_from_vector(const dvar_vector& x, const dvector& y, const int& ii);
void restore_value_from_vector(const dvar_matrix& x, const dvector& y, const int& ii);
void restore_value_from_vector(dvar3_array& x, const dvector& y, const int& ii);

// ---- Constant storage in, pre-increment: ii + 1, then element := y(ii) ----
// Callers start ii at 0 for a vector numbered from 1. The targets are written
// through their constant references.
void copy_value_from_vector(const double& x, const dvector& y, const int& ii);
void copy_value_from_vector(const dvector& x, const dvector& y, const int& ii);
void copy_value_from_vector(const dmatrix& x, const dvector& y, const int& ii);

// ---- Counts of places (the whole-container counts are the containers'
// own, in containers/size_count.hpp) ----

// The places of the partial transfers, which take the first n elements of
// every vector or row: n per allocated vector or row; 0 when unallocated.
int size_count_partial(const dvar_vector& x, int n);
int size_count_partial(const dvar_matrix& x, int n);
int size_count_partial(const dvar3_array& x, int n);
// The constant forms test no allocation: n per vector or row.
int size_count_partial(const dvector& x, int n);
int size_count_partial(const dmatrix& x, int n);
int size_count_partial(const d3_array& x, int n);

// The registry-wide copy and restore that walk these transfers are
// initial_params::copy_all_values and initial_params::restore_all_values.
