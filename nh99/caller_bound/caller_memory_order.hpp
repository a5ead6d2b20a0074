// The order in which the model objects bound to a caller's memory lay out
// their values in the caller's plain array of doubles, the same for the copy
// in at allocation and the copy back at destruction. Vectors run from the
// lowest index. Matrices run column by column, the row index fastest, or row
// by row, the column index fastest, while AD_gaussflag is nonzero.
// Three-dimensional arrays run the slice index fastest, then the row, then
// the column, whatever the flag. Ragged objects follow the same order with
// each row and slice over its own bounds: a column visits only the rows
// that hold it, so the copy back writes exactly the places the copy in read.
#pragma once

#include <cstddef>

#include "containers/d3_array.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"

// Nonzero: matrices are stored row by row in the caller's memory. 0 at start;
// nothing in the system sets it.
extern int AD_gaussflag;

namespace caller_memory {

// Each element of x, in the caller's order, takes the next value from d.
// Variable elements take the values directly: nothing is recorded. An
// unallocated object, row or slice takes nothing.
void copy_in(dvector& x, const double* d);
void copy_in(const dvar_vector& x, const double* d);
void copy_in(dmatrix& x, const double* d);
void copy_in(const dvar_matrix& x, const double* d);
void copy_in(d3_array& x, const double* d);
void copy_in(const dvar3_array& x, const double* d);

// Each element's value, in the same order, goes to the next place of d.
void copy_out(const dvector& x, double* d);
void copy_out(const dvar_vector& x, double* d);
void copy_out(const dmatrix& x, double* d);
void copy_out(const dvar_matrix& x, double* d);
void copy_out(const d3_array& x, double* d);
void copy_out(const dvar3_array& x, double* d);

// The number of values the object occupies in the caller's memory.
std::size_t element_count(const dmatrix& x);
std::size_t element_count(const dvar_matrix& x);
std::size_t element_count(const d3_array& x);
std::size_t element_count(const dvar3_array& x);

}  // namespace caller_memory
