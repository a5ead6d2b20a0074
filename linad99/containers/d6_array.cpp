// Allocation and assignment of the double 6-dimensional array: the record
// from the vector-shape pool, the element array, then element l allocated
// with the remaining bounds or descriptors. Its allocation failures report
// with the 5-dimensional array's text.
#include "containers/d6_array.hpp"

#include "containers/index_type.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in d5_array contructor\n";
}  // namespace

void d6_array::allocate(int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl,
                        int nrh, int ncl, int nch) {
  allocate_with(l6, u6, allocation_failure, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void d6_array::allocate(const ad_integer& l6, const ad_integer& u6, const index_type& hhsl,
                        const index_type& hhsu, const index_type& hsl, const index_type& hsu,
                        const index_type& sl, const index_type& sh, const index_type& nrl,
                        const index_type& nrh, const index_type& ncl, const index_type& nch) {
  allocate_from(l6, u6, allocation_failure, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void d6_array::allocate(const d6_array& m) { allocate_like(m, allocation_failure); }

d6_array& d6_array::operator=(const d6_array& m) {
  assign_from(m, "Incompatible bounds in d6_array& d6_array:: operator =  (_CONST d6_array& m)\n");
  return *this;
}

