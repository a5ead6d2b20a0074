// Allocation, sharing, views, assignment and zeroing of the variable
// 4-dimensional array. Every allocating form makes the record and the element
// array and allocates element l from the bounds given for l; the descriptor
// forms take the descriptors one level down at each l and drop them before
// the next.
#include "containers/dvar4_array.hpp"

#include <new>

#include "containers/index_type.hpp"

namespace {
const char* const record_failure = " Error allocating memory in dvar4_array contructor\n";
// The element array's failure text names the 3-dimensional array in every
// form but allocation like another array.
const char* const element_failure = " Error allocating memory in dvar3_array contructor\n";
// Used both for a first-index range that differs and as the text handed to assign_each.
const char* const assignment_mismatch =
    "Incompatible bounds in dvar4_array& dvar4_array:: operator =  (_CONST dvar4_array& m)\n";
}  // namespace

// Shape and t are set only once both allocations have succeeded, so a failure at either step
// leaves the array unallocated and callers can simply return on false.
bool dvar4_array::make_elements(int hsl, int hsh) {
  allocate();
  four_array_shape* record = new (std::nothrow) four_array_shape(hsl, hsh);
  if (!record) {
    ad_fatal(record_failure, 21);
    return false;
  }
  // The count is computed in long long because the span of two int bounds can exceed int:
  // -2000000000..2000000000 has 4000000001 elements.
  dvar3_array* elements = new_row_array<dvar3_array>(static_cast<long long>(hsh) - hsl + 1, element_failure);
  if (!elements) {
    // The record has no holder yet, so it must be freed here or it would leak.
    delete record;
    return false;
  }
  shape = record;
  // With hsl = 2 and hsh = 4 there are three elements, and t[2] is elements[0].
  t = elements - hsl;
  return true;
}

dvar4_array::dvar4_array(const d4_array& m) {
  allocate(m);
  // Shape is still null when m is unallocated or when the allocation failed and ad_fatal returned.
  if (!shape) return;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
}

void dvar4_array::allocate(ad_integer hsl, ad_integer hsh) {
  allocate_elements_with(hsl, hsh, [](dvar3_array&, int) {});
}

void dvar4_array::allocate(int hsl, int hsh, int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  allocate_elements_with(hsl, hsh, [=](dvar3_array& e, int) { e.allocate(sl, sh, nrl, nrh, ncl, nch); });
}

// Passing nrh(l) as a vector selects the overload that gives each slice its own last row. With sl
// = 1, sh(2) = 3 and row 2 of nrh holding 4, 5, 6 from index 1, element 2 gets three slices ending
// at rows 4, 5 and 6. That overload has no empty test, so sh(l) must be at least sl - 1.
void dvar4_array::allocate(int hsl, int hsh, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl,
                           int nch) {
  allocate_elements_with(hsl, hsh,
                         [&](dvar3_array& e, int l) { e.allocate(sl, sh(l), nrl, nrh(l), ncl, nch); });
}

// The vectors are indexed by element here, so all slices within one element have the same shape.
void dvar4_array::allocate(int hsl, int hsh, int sl, int sh, const ivector& nrl, const ivector& nrh,
                           const ivector& ncl, const ivector& nch) {
  allocate_elements_with(hsl, hsh,
                         [&](dvar3_array& e, int l) { e.allocate(sl, sh, nrl(l), nrh(l), ncl(l), nch(l)); });
}

void dvar4_array::allocate(int hsl, int hsh, int sl, int sh, int nrl, int nrh, const ivector& ncl,
                           const ivector& nch) {
  // The vectors go down whole, since they are indexed by slice and not by l; every element
  // therefore gets the same shape.
  allocate_elements_with(hsl, hsh, [&](dvar3_array& e, int) { e.allocate(sl, sh, nrl, nrh, ncl, nch); });
}

void dvar4_array::allocate(ad_integer hsl, ad_integer hsh, const index_type& sl, const index_type& sh) {
  allocate_elements_with(hsl, hsh,
                         [&](dvar3_array& e, int l) { e.allocate(ad_integer(sl[l]), ad_integer(sh[l])); });
}

void dvar4_array::allocate(ad_integer hsl, ad_integer hsh, const index_type& sl, const index_type& sh,
                           const index_type& nrl, const index_type& nrh) {
  allocate_elements_with(hsl, hsh, [&](dvar3_array& e, int l) {
    e.allocate(ad_integer(sl[l]), ad_integer(sh[l]), nrl[l], nrh[l]);
  });
}

void dvar4_array::allocate(ad_integer hsl, ad_integer hsh, const index_type& sl, const index_type& sh,
                           const index_type& nrl, const index_type& nrh, const index_type& ncl,
                           const index_type& nch) {
  allocate_elements_with(hsl, hsh, [&](dvar3_array& e, int l) {
    // The remaining levels are resolved further down: row k of slice i in element l gets columns
    // ncl[l][i][k]..nch[l][i][k].
    e.allocate(ad_integer(sl[l]), ad_integer(sh[l]), nrl[l], nrh[l], ncl[l], nch[l]);
  });
}

void dvar4_array::allocate(const d4_array& m) {
  if (!m) {
    allocate();
    return;
  }
  allocate_each(m.indexmin(), m.indexmax(), record_failure,
                [&](dvar3_array& e, int l) { e.allocate(m.elem(l)); });
}

void dvar4_array::allocate(const dvar4_array& m) { allocate_like(m, record_failure); }

// One named result on every path, so the caller's array is the only holder of
// the view's element array however the return is carried out.
dvar4_array dvar4_array::sub(int lo, int hi) const {
  dvar4_array view;
  // The hi < lo test must come before the allocation, which would turn hi = lo - 1 into an
  // allocated array without elements.
  if (!shape || hi < lo) return view;
  view.allocate(ad_integer(lo), ad_integer(hi));
  if (!view) return view;
  // The view keeps the original numbering, so sub(3, 4) is indexed 3..4. Its elements are still
  // empty at this point, so shallow_copy, which overwrites without release, loses nothing.
  for (int l = lo; l <= hi; ++l) view.t[l].shallow_copy(t[l]);
  return view;
}

dvar4_array& dvar4_array::operator=(const dvar4_array& m) {
  // Bounds are compared only when both arrays are allocated; otherwise the two match only if both
  // are unallocated.
  const bool match =
      !shape || !m.shape ? !shape && !m.shape : indexmin() == m.indexmin() && indexmax() == m.indexmax();
  if (!match) {
    ad_fatal(assignment_mismatch, 1);
    return *this;
  }
  assign_each(m, assignment_mismatch);
  return *this;
}

dvar4_array& dvar4_array::operator=(const d4_array& m) {
  const bool match = !shape || !m ? !shape && !m : indexmin() == m.indexmin() && indexmax() == m.indexmax();
  if (!match) {
    ad_fatal(assignment_mismatch, 1);
    return *this;
  }
  if (!shape) return *this;
  // Each element's slice range is tested by its own assignment when the loop reaches it, after the
  // lower elements have been assigned.
  for (int l = indexmin(); l <= indexmax(); ++l) t[l] = m.elem(l);
  return *this;
}

void dvar4_array::initialize() {
  if (!shape) return;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l].initialize();
}

// The tests run from the outside in, because each level may be read only once the one above it is
// known to exist. In a ragged slice whose first row has 3 columns and last row 5, colsize()
// therefore reports 5.
const dvar_vector* dvar4_array::last_row_of_first_slice() const {
  if (!has_elements() || first().slicesize() <= 0) return nullptr;
  const dvar_matrix& slice = first().elem(first().slicemin());
  if (!slice || slice.rowsize() <= 0) return nullptr;
  return &slice.elem(slice.rowmax());
}
