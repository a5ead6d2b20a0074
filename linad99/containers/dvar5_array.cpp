// Allocation, views and assignment of the variable 5-dimensional array: the
// record from the vector-shape pool, the element array, then element l
// allocated with the remaining bounds or descriptors.
#include "containers/dvar5_array.hpp"

#include "containers/index_type.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in dvar5_array contructor\n";
const char* const assignment_mismatch =
    "Incompatible bounds in dvar5_array& dvar5_array:: operator =  (_CONST dvar5_array& m)\n";
}  // namespace

dvar5_array::dvar5_array(const d5_array& m) {
  allocate(m);
  if (!shape) return;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
}

void dvar5_array::allocate(int hhsl, int hhsu) {
  allocate_each(hhsl, hhsu, allocation_failure, [](dvar4_array&, int) {});
}

void dvar5_array::allocate(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
                           int nch) {
  allocate_with(hhsl, hhsu, allocation_failure, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void dvar5_array::allocate(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl,
                           const index_type& hsu, const index_type& sl, const index_type& sh,
                           const index_type& nrl, const index_type& nrh, const index_type& ncl,
                           const index_type& nch) {
  allocate_from(hhsl, hhsu, allocation_failure, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
}

void dvar5_array::allocate(const d5_array& m) {
  if (!m) {
    allocate();
    return;
  }
  allocate_each(m.indexmin(), m.indexmax(), allocation_failure,
                [&](dvar4_array& e, int l) { e.allocate(m.elem(l)); });
}

void dvar5_array::allocate(const dvar5_array& m) { allocate_like(m, allocation_failure); }

// One named result on every path, so the caller's array is the only holder of
// the view's element array however the return is carried out.
dvar5_array dvar5_array::sub(int lo, int hi) const {
  dvar5_array view;
  if (!shape || hi < lo) return view;
  view.allocate(lo, hi);
  if (!view) return view;
  for (int l = lo; l <= hi; ++l) view.t[l].shallow_copy(t[l]);
  return view;
}

dvar5_array& dvar5_array::operator=(const dvar5_array& m) {
  assign_from(m, assignment_mismatch);
  return *this;
}

dvar5_array& dvar5_array::operator=(const d5_array& m) {
  const bool match = !shape || !m ? !shape && !m : indexmin() == m.indexmin() && indexmax() == m.indexmax();
  if (!match) {
    ad_fatal(assignment_mismatch, 1);
    return *this;
  }
  if (!shape) return *this;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
  return *this;
}
