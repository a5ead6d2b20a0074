// Allocation, sharing, assignment and zeroing of the int 3-dimensional array.
// Each allocation makes the record and the slice array, then allocates slice
// i from the bounds given for i; the bound vectors are read where the slice
// needs them, so a vector that misses a slice index stops at its own access.
#include "containers/i3_array.hpp"

#include <iostream>

namespace {
const char* const allocation_failure = " Error allocating memory in i3_array contructor\n";
}  // namespace

i3_array::i3_array(const i3_array& other) : matrix_slices() {
  share(other);
  if (!other.shape) std::cerr << "Making a copy of an unallocated i3_array\n";
}

i3_array::i3_array(int sl, int sh, const imatrix& m) {
  allocate_each(sl, sh, allocation_failure, [&](imatrix& slice, int) { slice.shallow_copy(m); });
}

void i3_array::allocate(int sl, int sh) {
  allocate_each(sl, sh, allocation_failure, [](imatrix&, int) {});
}

void i3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  allocate_each(sl, sh, allocation_failure,
                [=](imatrix& slice, int) { slice.allocate(nrl, nrh, ncl, nch); });
}

void i3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch) {
  allocate_each(sl, sh, allocation_failure,
                [&](imatrix& slice, int i) { slice.allocate(nrl, nrh(i), ncl, nch); });
}

void i3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch) {
  allocate_each(sl, sh, allocation_failure,
                [&](imatrix& slice, int i) { slice.allocate(nrl, nrh, ncl(i), nch(i)); });
}

void i3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const imatrix& nch) {
  allocate_each(sl, sh, allocation_failure,
                [&](imatrix& slice, int i) { slice.allocate(nrl, nrh(i), ncl, nch(i)); });
}

void i3_array::allocate(const i3_array& m) { allocate_like(m, allocation_failure); }

i3_array& i3_array::operator=(const i3_array& other) {
  assign_each(other, " Incompatible array bounds in i3_array& operator = (_CONST i3_array&)\n");
  return *this;
}

void i3_array::initialize() {
  if (!shape) return;
  for (int i = indexmin(); i <= indexmax(); ++i) t[i].initialize();
}

void i3_array::report_slice_index(const char* text) { ad_fatal(text, 1); }
