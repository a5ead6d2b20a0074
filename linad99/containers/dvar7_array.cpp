// Allocation and assignment of the variable 7-dimensional array: the record
// from the vector-shape pool, the element array, then element l allocated
// with the remaining bounds or descriptors. Its allocation failures report
// with the 6-dimensional array's text.
#include "containers/dvar7_array.hpp"

#include "containers/index_type.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in dvar6_array contructor\n";
const char* const assignment_mismatch =
    "Incompatible bounds in dvar7_array& dvar7_array:: operator =  (_CONST d7_array& m)\n";
}  // namespace

// A const or temporary d7_array cannot bind to this parameter. For those, allocate(m) on an empty
// array followed by operator= does the same work, since both take const references.
dvar7_array::dvar7_array(d7_array& m) {
  allocate(m);
  if (!shape) return;
  // The ranges agree here because allocate(m) has just shaped each element from the same m.elem(l)
  // that is now assigned to it.
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
}

void dvar7_array::allocate(int l7, int u7) {
  allocate_each(l7, u7, allocation_failure, [](dvar6_array&, int) {});
}

void dvar7_array::allocate(int l7, int u7, int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl,
                           int sh, int nrl, int nrh, int ncl, int nch) {
  // With l7..u7 = 1..2 and l6..u6 = 1..3, this gives two dvar6_array elements, each running over
  // 1..3.
  allocate_with(l7, u7, allocation_failure, l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void dvar7_array::allocate(const ad_integer& l7, const ad_integer& u7, const index_type& l6,
                           const index_type& u6, const index_type& hhsl, const index_type& hhsu,
                           const index_type& hsl, const index_type& hsu, const index_type& sl,
                           const index_type& sh, const index_type& nrl, const index_type& nrh,
                           const index_type& ncl, const index_type& nch) {
  allocate_from(l7, u7, allocation_failure, l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void dvar7_array::allocate(const d7_array& m) {
  // Tested first so that the bounds of an unallocated model are not used as a range to allocate.
  if (!m) {
    allocate();
    return;
  }
  allocate_each(m.indexmin(), m.indexmax(), allocation_failure,
                [&](dvar6_array& e, int l) { e.allocate(m.elem(l)); });
}

void dvar7_array::allocate(const dvar7_array& m) { allocate_like(m, allocation_failure); }

dvar7_array& dvar7_array::operator=(const dvar7_array& m) {
  assign_from(m, assignment_mismatch);
  return *this;
}

dvar7_array& dvar7_array::operator=(const d7_array& m) {
  // If either side is unallocated, the result is true only when both are; the index ranges are
  // read only when both arrays are allocated.
  const bool match = !shape || !m ? !shape && !m : indexmin() == m.indexmin() && indexmax() == m.indexmax();
  if (!match) {
    ad_fatal(assignment_mismatch, 1);
    // Should ad_fatal return, the target keeps its old values, because no element has been
    // assigned yet.
    return *this;
  }
  // After a match, a null shape means that m is unallocated too, so there is nothing to copy.
  if (!shape) return *this;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
  return *this;
}
