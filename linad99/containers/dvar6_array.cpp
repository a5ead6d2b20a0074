// Allocation and assignment of the variable 6-dimensional array: the record
// from the vector-shape pool, the element array, then element l allocated
// with the remaining bounds or descriptors. Its allocation failures report
// with the 5-dimensional array's text.
#include "containers/dvar6_array.hpp"

#include "containers/index_type.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in dvar5_array contructor\n";
const char* const assignment_mismatch =
    "Incompatible bounds in dvar6_array& dvar6_array:: operator =  (_CONST d6_array& m)\n";
}  // namespace

dvar6_array::dvar6_array(const d6_array& m) {
  allocate(m);
  // An unallocated m leaves shape null, so there is no element array to index. A range such as
  // 1..0 does pass this test, and the loop then runs zero times.
  if (!shape) return;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
}

void dvar6_array::allocate(int l6, int u6) {
  // The callback does nothing, so each element stays unallocated and needs bounds of its own
  // before it can take values from an allocated d5_array.
  allocate_each(l6, u6, allocation_failure, [](dvar5_array&, int) {});
}

void dvar6_array::allocate(int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl,
                           int nrh, int ncl, int nch) {
  allocate_with(l6, u6, allocation_failure, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void dvar6_array::allocate(const ad_integer& l6, const ad_integer& u6, const index_type& hhsl,
                           const index_type& hhsu, const index_type& hsl, const index_type& hsu,
                           const index_type& sl, const index_type& sh, const index_type& nrl,
                           const index_type& nrh, const index_type& ncl, const index_type& nch) {
  allocate_from(l6, u6, allocation_failure, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void dvar6_array::allocate(const d6_array& m) {
  if (!m) {
    allocate();
    return;
  }
  // The callback goes down one dimension at a time, so ragged shapes are kept and an unallocated
  // m.elem(l) leaves element l unallocated.
  allocate_each(m.indexmin(), m.indexmax(), allocation_failure,
                [&](dvar5_array& e, int l) { e.allocate(m.elem(l)); });
}

void dvar6_array::allocate(const dvar6_array& m) { allocate_like(m, allocation_failure); }

dvar6_array& dvar6_array::operator=(const dvar6_array& m) {
  assign_from(m, assignment_mismatch);
  return *this;
}

dvar6_array& dvar6_array::operator=(const d6_array& m) {
  // Bounds are compared, not lengths: 1..3 against 0..2 is a mismatch although both hold three
  // elements.
  const bool match = !shape || !m ? !shape && !m : indexmin() == m.indexmin() && indexmax() == m.indexmax();
  if (!match) {
    ad_fatal(assignment_mismatch, 1);
    return *this;
  }
  if (!shape) return *this;
  // Deeper ranges are tested only as each element is assigned, so a mismatch inside element 3 of
  // 1..3 is reported after elements 1 and 2 have been overwritten.
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
  return *this;
}
