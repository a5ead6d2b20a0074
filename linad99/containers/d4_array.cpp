// Allocation, sharing, views, assignment and zeroing of the double
// 4-dimensional array. The integer, vector and matrix forms make the record
// and the element array and allocate element l from the bounds given for l;
// the forms with ad_integer bounds first leave an empty range unallocated and
// take the descriptors one level down at each l, dropping them before the next.
#include "containers/d4_array.hpp"

#include "containers/index_type.hpp"

namespace {
// The element array's failure text names the 3-dimensional array in every
// form but allocation like another array.
const char* const allocation_failure = " Error allocating memory in d3_array contructor\n";
const char* const model_allocation_failure = " Error allocating memory in d4_array contructor\n";
}  // namespace

void d4_array::allocate(ad_integer lo, ad_integer hi) {
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_each(lo, hi, allocation_failure, [](d3_array&, int) {});
}

void d4_array::allocate(int lo, int hi, int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  allocate_each(lo, hi, allocation_failure,
                [=](d3_array& e, int) { e.allocate(sl, sh, nrl, nrh, ncl, nch); });
}

void d4_array::allocate(int lo, int hi, int sl, int sh, int nrl, int nrh, const ivector& ncl,
                        const ivector& nch) {
  allocate_each(lo, hi, allocation_failure,
                [&](d3_array& e, int) { e.allocate(sl, sh, nrl, nrh, ncl, nch); });
}

void d4_array::allocate(int lo, int hi, int sl, int sh, const ivector& nrl, const ivector& nrh,
                        const ivector& ncl, const ivector& nch) {
  allocate_each(lo, hi, allocation_failure,
                [&](d3_array& e, int l) { e.allocate(sl, sh, nrl(l), nrh(l), ncl(l), nch(l)); });
}

void d4_array::allocate(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl,
                        int nch) {
  allocate_each(lo, hi, allocation_failure,
                [&](d3_array& e, int l) { e.allocate(sl, sh(l), nrl, nrh(l), ncl, nch); });
}

void d4_array::allocate(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl,
                        const i3_array& nch) {
  allocate_each(lo, hi, allocation_failure,
                [&](d3_array& e, int l) { e.allocate(sl, sh(l), nrl, nrh(l), ncl, nch(l)); });
}

void d4_array::allocate(ad_integer lo, ad_integer hi, const index_type& sl, const index_type& sh) {
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_each(lo, hi, allocation_failure, [&](d3_array& e, int l) {
    e.allocate(int(ad_integer(sl[l])), int(ad_integer(sh[l])));
  });
}

void d4_array::allocate(ad_integer lo, ad_integer hi, const index_type& sl, const index_type& sh,
                        const index_type& nrl, const index_type& nrh) {
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_each(lo, hi, allocation_failure, [&](d3_array& e, int l) {
    e.allocate(int(ad_integer(sl[l])), int(ad_integer(sh[l])), nrl[l], nrh[l]);
  });
}

void d4_array::allocate(ad_integer lo, ad_integer hi, const index_type& sl, const index_type& sh,
                        const index_type& nrl, const index_type& nrh, const index_type& ncl,
                        const index_type& nch) {
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_each(lo, hi, allocation_failure, [&](d3_array& e, int l) {
    e.allocate(ad_integer(sl[l]), ad_integer(sh[l]), nrl[l], nrh[l], ncl[l], nch[l]);
  });
}

void d4_array::allocate(int lo, int hi, const index_type& sl, const index_type& sh, const index_type& nrl,
                        const index_type& nrh, const index_type& ncl, const index_type& nch) {
  allocate(ad_integer(lo), ad_integer(hi), sl, sh, nrl, nrh, ncl, nch);
}

void d4_array::allocate(const d4_array& m) { allocate_like(m, model_allocation_failure); }

// One named result on every path, so the caller's array is the only holder of
// the view's element array however the return is carried out.
d4_array d4_array::sub(int lo, int hi) const {
  d4_array view;
  if (!shape) return view;
  view.allocate(ad_integer(lo), ad_integer(hi));
  if (!view) return view;
  for (int l = lo; l <= hi; ++l) view.t[l].shallow_copy(t[l]);
  return view;
}

d4_array& d4_array::operator=(const d4_array& m) {
  const char* const mismatch = "Incompatible bounds in d4_array& d4_array:: operator =  (_CONST d4_array& m)\n";
  // An unallocated array matches only another one.
  const bool match = !shape || !m.shape ? !shape && !m.shape
                                        : indexmin() == m.indexmin() && indexmax() == m.indexmax();
  if (!match) {
    ad_fatal(mismatch, 1);
    return *this;
  }
  assign_each(m, mismatch);
  return *this;
}

void d4_array::initialize() {
  if (!shape) return;
  for (int l = indexmin(); l <= indexmax(); ++l) t[l].initialize();
}

const dvector* d4_array::last_row_of_first_slice() const {
  if (!has_elements() || first().slicesize() <= 0) return nullptr;
  const dmatrix& slice = first().elem(first().slicemin());
  if (!slice.get_shape() || slice.rowsize() <= 0) return nullptr;
  return &slice.elem(slice.rowmax());
}
