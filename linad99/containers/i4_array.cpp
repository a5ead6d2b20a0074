// Allocation, sharing, assignment and zeroing of the int 4-dimensional array.
// An empty range leaves the array unallocated; otherwise the element array is
// made, its record taken from the vector_shapex pool, and each element
// allocated from the bounds given.
#include "containers/i4_array.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in i4_array contructor\n";
}  // namespace

void i4_array::allocate(int lo, int hi) {
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_each(lo, hi, allocation_failure, [](i3_array&, int) {});
}

void i4_array::allocate(int lo, int hi, int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_each(lo, hi, allocation_failure,
                [=](i3_array& e, int) { e.allocate(sl, sh, nrl, nrh, ncl, nch); });
}

void i4_array::allocate(const i4_array& m) { allocate_like(m, allocation_failure); }

i4_array& i4_array::operator=(const i4_array& other) {
  assign_each(other, " Incompatible array bounds in i4_array& operator = (_CONST i4_array&)\n");
  return *this;
}

void i4_array::initialize() {
  if (!shape) return;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l].initialize();
}

const ivector* i4_array::last_row_of_first_slice() const {
  if (!has_elements() || first().slicesize() <= 0) return nullptr;
  const imatrix& slice = first().elem(first().slicemin());
  if (!slice.get_shape() || slice.rowsize() <= 0) return nullptr;
  return &slice.elem(slice.rowmax());
}
