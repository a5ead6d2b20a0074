// Allocation, sharing, views, assignment and fills of the double 3-dimensional
// array. Each ragged allocation first tests the index vectors that must span
// the slice range, then makes the record and the slice array and allocates
// slice i from the bounds given for i; the other bound vectors are read where
// the slice needs them, so a vector that misses a slice index stops at its
// own access.
#include "containers/d3_array.hpp"

#include <initializer_list>

#include "containers/index_type.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in d3_array contructor\n";
// Used by the forms that take row or column bounds as vectors and also by the one with two column
// matrices, so the text alone does not tell which form was called.
const char* const vector_bounds_mismatch =
    "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n";
const char* const column_matrix_bounds_mismatch =
    "Incompatible array bounds in dmatrix(int nrl,int nrh,int ncl,_CONST ivector& nch)\n";

// True when every vector spans exactly sl..sh; otherwise the text ends the
// run with status 1. The vectors are tested in the order given.
bool spans_slices(int sl, int sh, std::initializer_list<const ivector*> vectors, const char* mismatch) {
  // Stops at the first vector that disagrees, so one message is issued even when several are
  // wrong. The false result matters if ad_fatal returns: the caller must then leave before
  // allocate_each, with the array as it was.
  for (const ivector* v : vectors) {
    // A nonzero check means a mismatch, and covering the range is not enough: for slices 2..4 a
    // vector over 1..4 is refused.
    if (ivector_check(*v, sl, sh)) {
      ad_fatal(mismatch, 1);
      return false;
    }
  }
  return true;
}
}  // namespace

void d3_array::allocate(int sl, int sh) {
  // The empty callback leaves each slice without rows. sub relies on this, since it then
  // overwrites the slices without releasing anything.
  allocate_each(sl, sh, allocation_failure, [](dmatrix&, int) {});
}

void d3_array::allocate(int sl, int sh, int nrl, int nrh) {
  allocate_each(sl, sh, allocation_failure, [=](dmatrix& slice, int) { slice.allocate(nrl, nrh); });
}

void d3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  allocate_each(sl, sh, allocation_failure,
                [=](dmatrix& slice, int) { slice.allocate(nrl, nrh, ncl, nch); });
}

void d3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const ivector& nch) {
  // Both vectors are indexed by the slice number itself, not by an offset from sl. With slices
  // 1..2, nrl and ncl 1, nrh (3, 5) and nch (2, 4), slice 1 is 3 by 2 and slice 2 is 5 by 4.
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl, nrh(i), ncl, nch(i)); });
}

void d3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch) {
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl, nrh, ncl(i), nch(i)); });
}

void d3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch) {
  if (!spans_slices(sl, sh, {&nrh}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl, nrh(i), ncl, nch); });
}

void d3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch) {
  // Here the lower column bound varies while the upper one is fixed: ncl (1, 3) with nch 4 gives
  // slices of four and two columns.
  if (!spans_slices(sl, sh, {&ncl}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl, nrh, ncl(i), nch); });
}

void d3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch) {
  if (!spans_slices(sl, sh, {&nch}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl, nrh, ncl, nch(i)); });
}

void d3_array::allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch) {
  if (!spans_slices(sl, sh, {&nrl}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl(i), nrh, ncl, nch); });
}

void d3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch) {
  if (!spans_slices(sl, sh, {&nrl, &nrh}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl(i), nrh(i), ncl, nch); });
}

void d3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl,
                        const ivector& nch) {
  // Only the row vectors must match sl..sh exactly. ncl and nch are first read inside the
  // callback, so they may span a wider range.
  if (!spans_slices(sl, sh, {&nrl, &nrh}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl(i), nrh(i), ncl(i), nch(i)); });
}

void d3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const imatrix& nch) {
  if (!spans_slices(sl, sh, {&nrh}, column_matrix_bounds_mismatch)) return;
  // nch(i) is a whole row of the matrix, hence a vector of column bounds, which makes the slice
  // itself ragged: rows 1..2 with ncl 1 and nch(i) holding (3, 5) have three and five columns.
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl, nrh(i), ncl, nch(i)); });
}

void d3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, const imatrix& nch) {
  if (!spans_slices(sl, sh, {&nrl, &nrh}, column_matrix_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl(i), nrh(i), ncl, nch(i)); });
}

void d3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, const imatrix& ncl,
                        const imatrix& nch) {
  if (!spans_slices(sl, sh, {&nrl, &nrh}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dmatrix& slice, int i) { slice.allocate(nrl(i), nrh(i), ncl(i), nch(i)); });
}

void d3_array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh) {
  allocate_each(sl, sh, allocation_failure, [&](dmatrix& slice, int i) {
    slice.allocate(ad_integer(nrl[i]), ad_integer(nrh[i]));
  });
}

void d3_array::allocate(const ad_integer& sl, const ad_integer& sh, const index_type& nrl,
                        const index_type& nrh, const index_type& ncl, const index_type& nch) {
  const int lo = sl;
  const int hi = sh;
  // This test must precede the descriptor comparison, so an empty range ends quietly whatever
  // bounds the descriptors carry. Slices 1..0 give an unallocated array here, whereas the plain
  // int forms give an allocated one without slices.
  if (hi < lo) {
    allocate();
    return;
  }
  if (index_bounds_disagree(nrl, lo, hi) || index_bounds_disagree(nrh, lo, hi)) {
    ad_fatal("Incompatible array bounds in d3_array(const ad_integer& sl,const ad_integer& sh,"
             "const index_type& nrl,const index_type& nrh,const index_type& ncl,const index_type& nch)\n",
             1);
    return;
  }
  allocate_each(lo, hi, allocation_failure, [&](dmatrix& slice, int i) {
    // The row bounds are reduced to integers, but the column bounds go down as descriptors,
    // leaving the matrix allocation to interpret them for its rows.
    slice.allocate(ad_integer(nrl[i]), ad_integer(nrh[i]), ncl[i], nch[i]);
  });
}

void d3_array::allocate(const d3_array& m) { allocate_like(m, allocation_failure); }

// One named result on every path, so the caller's array is the only holder of
// the view's slice array however the return is carried out.
d3_array d3_array::sub(int lo, int hi) const {
  d3_array view;
  if (!shape) return view;
  view.allocate(lo, hi);
  // Slices keep their numbers, so sub(2, 3) of an array over 1..5 is indexed 2..3. t is read
  // directly with no range test, so the caller must keep lo..hi inside this array.
  for (int i = lo; i <= hi; ++i) view.t[i].shallow_copy(t[i]);
  return view;
}

d3_array& d3_array::operator=(const d3_array& other) {
  assign_each(other, " Incompatible array bounds in d3_array& operator = (_CONST d3_array&)\n");
  return *this;
}

d3_array& d3_array::operator=(double x) {
  if (!shape) return *this;
  // The fill writes into shared storage, so other holders of these slices and views made by sub
  // see it too.
  for (int i = indexmin(); i <= indexmax(); ++i) t[i] = x;
  return *this;
}

void d3_array::initialize() {
  if (!shape) return;
  for (int i = indexmin(); i <= indexmax(); ++i) t[i].initialize();
}

double d3_array::fill_seqadd(double base, double offset) {
  if (!shape) return base;
  // Each slice returns the value that follows its last element, and that becomes the next slice's
  // start. With base 1, offset 0.5 and two 2 by 2 slices, the first gets 1 to 2.5 and returns 3,
  // the second gets 3 to 4.5, and the result is 5.
  for (int i = indexmin(); i <= indexmax(); ++i) base = t[i].fill_seqadd(base, offset);
  return base;
}

// Reached from slice_of_element when MORVIL_SAFE_BUILD is defined. Its status 1 differs from the
// 21 and 22 that checked_slice reports for a single index.
void d3_array::report_slice_index(const char* text) { ad_fatal(text, 1); }
