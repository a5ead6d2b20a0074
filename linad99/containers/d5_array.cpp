// Allocation and assignment of the double 5-dimensional array: the record
// from the vector-shape pool, the element array, then element l allocated
// with the remaining bounds or descriptors.
#include "containers/d5_array.hpp"

#include "containers/index_type.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in d5_array contructor\n";
}  // namespace

void d5_array::allocate(int hhsl, int hhsu) {
  allocate_each(hhsl, hhsu, allocation_failure, [](d4_array&, int) {});
}

void d5_array::allocate(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                        int nch) {
  allocate_with(hhsl, hhsu, allocation_failure, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void d5_array::allocate(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl,
                        const index_type& hsu, const index_type& sl, const index_type& sh,
                        const index_type& nrl, const index_type& nrh, const index_type& ncl,
                        const index_type& nch) {
  allocate_from(hhsl, hhsu, allocation_failure, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void d5_array::allocate(const d5_array& m) { allocate_like(m, allocation_failure); }

d5_array& d5_array::operator=(const d5_array& m) {
  assign_from(m, "Incompatible bounds in d5_array& d5_array:: operator =  (_CONST d5_array& m)\n");
  return *this;
}

