// Copy in and copy back of the named variables bound to a caller's memory.
#include "caller_bound/caller_bound_variables.hpp"

#include "caller_bound/caller_memory_order.hpp"
#include "containers/index_type.hpp"

// ---- number ----

dll_param_number::~dll_param_number() {
  // Runs before the base variable is destroyed, so its value can still be read. The caller's
  // double must still exist at this point.
  if (d) *d = value(*this);
}

// With a null p the value stays as named_dvariable::allocate leaves it; no start value is put in.
void dll_param_number::allocate(double* p, const char* name) {
  named_dvariable::allocate(name);
  d = p;
  if (d) value(*this) = *d;
}

dll_param_number& dll_param_number::operator=(const prevariable& x) {
  named_dvariable::operator=(x);
  return *this;
}

dll_param_number& dll_param_number::operator=(double x) {
  named_dvariable::operator=(x);
  return *this;
}

// ---- vector ----

dll_param_vector::~dll_param_vector() {
  // The copy back happens only here, so the vector has to be destroyed as its own type, not
  // through a pointer to a base.
  if (d) caller_memory::copy_out(static_cast<const dvar_vector&>(*this), d);
}

// The copy in needs the cells, so it follows the allocation. With lo = 0 and hi = 2, d[0] to d[2]
// fill elements 0 to 2.
void dll_param_vector::allocate(double* p, int lo, int hi, const char* name) {
  d = p;
  named_dvar_vector::allocate(lo, hi, name);
  if (d) caller_memory::copy_in(static_cast<const dvar_vector&>(*this), d);
}

// Like the other assignments, this changes the cells and leaves d alone, so the caller's memory
// keeps its old values until destruction.
dll_param_vector& dll_param_vector::operator=(const prevariable& x) {
  named_dvar_vector::operator=(x);
  return *this;
}

dll_param_vector& dll_param_vector::operator=(double x) {
  named_dvar_vector::operator=(x);
  return *this;
}

dll_param_vector& dll_param_vector::operator=(const dvector& x) {
  named_dvar_vector::operator=(x);
  return *this;
}

dll_param_vector& dll_param_vector::operator=(const dvar_vector& x) {
  named_dvar_vector::operator=(x);
  return *this;
}

// ---- matrix ----

dll_param_matrix::~dll_param_matrix() {
  if (d) caller_memory::copy_out(static_cast<const dvar_matrix&>(*this), d);
}

// AD_gaussflag picks the order at both copies and must not change between them. For a 2 by 2
// matrix indexed from 1, d[1] is element (2,1) when it is zero and (1,2) otherwise.
void dll_param_matrix::allocate(double* p, int rlo, int rhi, int clo, int chi, const char* name) {
  d = p;
  named_dvar_matrix::allocate(rlo, rhi, clo, chi, name);
  if (d) caller_memory::copy_in(static_cast<const dvar_matrix&>(*this), d);
}

// Only existing elements take a place in the caller's array. With row 1 on columns 1..3 and row 2
// on column 1 alone, four values are read; in column order, d[1] is (2,1) and d[2] is (1,2).
void dll_param_matrix::allocate(double* p, int rlo, int rhi, const ivector& clo, const ivector& chi,
                                const char* name) {
  d = p;
  named_dvar_matrix::allocate(rlo, rhi, index_type(clo), index_type(chi), name);
  if (d) caller_memory::copy_in(static_cast<const dvar_matrix&>(*this), d);
}

dll_param_matrix& dll_param_matrix::operator=(const dmatrix& x) {
  named_dvar_matrix::operator=(x);
  return *this;
}

dll_param_matrix& dll_param_matrix::operator=(const prevariable& x) {
  named_dvar_matrix::operator=(x);
  return *this;
}

dll_param_matrix& dll_param_matrix::operator=(double x) {
  named_dvar_matrix::operator=(x);
  return *this;
}

dll_param_matrix& dll_param_matrix::operator=(const dvar_matrix& x) {
  named_dvar_matrix::operator=(x);
  return *this;
}

// ---- 3-dimensional array ----

dll_param_d3array::~dll_param_d3array() {
  if (d) caller_memory::copy_out(static_cast<const dvar3_array&>(*this), d);
}

// AD_gaussflag has no effect on this order: slices run fastest, then rows, then columns. With 3
// slices, d[0] to d[2] hold the first row and column of each slice, and d[3] starts the next row.
void dll_param_d3array::allocate(double* p, int slo, int shi, int rlo, int rhi, int clo, int chi,
                                 const char* name) {
  d = p;
  named_dvar3_array::allocate(slo, shi, rlo, rhi, clo, chi, name);
  if (d) caller_memory::copy_in(static_cast<const dvar3_array&>(*this), d);
}

dll_param_d3array& dll_param_d3array::operator=(const d3_array& x) {
  named_dvar3_array::operator=(x);
  return *this;
}

dll_param_d3array& dll_param_d3array::operator=(const dvar3_array& x) {
  named_dvar3_array::operator=(x);
  return *this;
}
