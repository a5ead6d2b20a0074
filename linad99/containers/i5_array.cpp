// Allocation, sharing and assignment of the int 5-dimensional array, after
// the 4-dimensional array one level up: an empty range leaves it unallocated;
// otherwise the element array, a pooled record, and each element allocated.
#include "containers/i5_array.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in i5_array contructor\n";
}  // namespace

void i5_array::allocate(int hhsl, int hhsu) {
  if (hhsu < hhsl) {
    allocate();
    return;
  }
  allocate_each(hhsl, hhsu, allocation_failure, [](i4_array&, int) {});
}

void i5_array::allocate(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                        int nch) {
  if (hhsu < hhsl) {
    allocate();
    return;
  }
  allocate_each(hhsl, hhsu, allocation_failure,
                [=](i4_array& e, int) { e.allocate(hsl, hsu, sl, sh, nrl, nrh, ncl, nch); });
}

void i5_array::allocate(const i5_array& m) { allocate_like(m, allocation_failure); }

i5_array& i5_array::operator=(const i5_array& other) {
  assign_each(other, " Incompatible array bounds in i5_array& operator = (_CONST i5_array&)\n");
  return *this;
}
