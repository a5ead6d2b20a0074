// Copy in and copy back of the data objects bound to a caller's memory. The
// arrays are made through their named bases, so nothing is read from the
// data file; the caller's values then fill them in the caller's order.
#include "caller_bound/caller_bound_data.hpp"

#include "caller_bound/caller_memory_order.hpp"

// ---- numbers ----

dll_data_int::~dll_data_int() {
  // This body runs before the base parts are destroyed, so val still holds its last value. The
  // caller's int must outlive the object.
  if (d) *d = val;
}

// A null p leaves val as it was before the call, and the destructor then writes nothing.
void dll_data_int::allocate(int* p, const char* name) {
  model_name_tag::allocate(name);
  d = p;
  if (d) val = *d;
}

dll_data_number::~dll_data_number() {
  if (d) *d = val;
}

void dll_data_number::allocate(double* p, const char* name) {
  model_name_tag::allocate(name);
  d = p;
  if (d) val = *d;
}

dll_data_number& dll_data_number::operator=(double x) {
  data_number::operator=(x);
  return *this;
}

// ---- vector ----

dll_data_vector::~dll_data_vector() {
  if (d) caller_memory::copy_out(values(), d);
}

// The cells must exist before the copy in, so the array is made first. With lo = 3 and hi = 5,
// d[0] to d[2] fill elements 3 to 5, and the caller must supply all three.
void dll_data_vector::allocate(double* p, int lo, int hi, const char* name) {
  d = p;
  named_dvector::allocate(lo, hi, name);
  if (d) caller_memory::copy_in(values(), d);
}

dll_data_vector& dll_data_vector::operator=(double x) {
  data_vector::operator=(x);
  return *this;
}

dll_data_vector& dll_data_vector::operator=(const dvector& x) {
  data_vector::operator=(x);
  return *this;
}

// ---- matrix ----

dll_data_matrix::~dll_data_matrix() {
  if (d) caller_memory::copy_out(values(), d);
}

// With AD_gaussflag zero the row index runs fastest: for rows 1..2 and columns 1..3, d[1] is
// element (2,1) and d[2] is (1,2). A nonzero flag walks row by row, making d[1] element (1,2). The
// flag is read again at the copy back, so it must not change in between.
void dll_data_matrix::allocate(double* p, int rlo, int rhi, int clo, int chi, const char* name) {
  d = p;
  named_dmatrix::allocate(rlo, rhi, clo, chi, name);
  if (d) caller_memory::copy_in(values(), d);
}

void dll_data_matrix::allocate(double* p, int rlo, int rhi, const ivector& clo, const ivector& chi,
                               const char* name) {
  d = p;
  named_dmatrix::allocate(rlo, rhi, clo, chi, name);
  if (d) caller_memory::copy_in(values(), d);
}

dll_data_matrix& dll_data_matrix::operator=(double x) {
  data_matrix::operator=(x);
  return *this;
}

dll_data_matrix& dll_data_matrix::operator=(const dmatrix& x) {
  data_matrix::operator=(x);
  return *this;
}

// ---- 3-dimensional array ----

dll_data_3array::~dll_data_3array() {
  if (d) caller_memory::copy_out(values(), d);
}

// The order is the same whatever AD_gaussflag holds. For 2 slices, 2 rows and 2 columns, all from
// 1, d[1] is slice 2 of (1,1), d[2] is slice 1 of row 2, and d[4] starts column 2.
void dll_data_3array::allocate(double* p, int slo, int shi, int rlo, int rhi, int clo, int chi,
                               const char* name) {
  d = p;
  named_d3_array::allocate(slo, shi, rlo, rhi, clo, chi, name);
  if (d) caller_memory::copy_in(values(), d);
}

dll_data_3array& dll_data_3array::operator=(const d3_array& x) {
  named_d3_array::operator=(x);
  return *this;
}
