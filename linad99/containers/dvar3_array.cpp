// Allocation, sharing, views, assignment and zeroing of the variable
// 3-dimensional array, and the constant arrays shaped like it. Each ragged
// allocation first makes an empty range unallocated (where the form says so),
// then tests the index vectors or descriptors that must span the slice range,
// then makes the record and the slice array and allocates slice i from the
// bounds given for i.
#include "containers/dvar3_array.hpp"

#include <initializer_list>
#include <string>

#include "containers/index_type.hpp"

namespace {
// Passed to allocate_each and allocate_like, which work for the slice forms here; the constant
// array's form at the end of the file passes a text of its own.
const char* const allocation_failure = " Error allocating memory in dvar3_array contructor\n";
const char* const vector_bounds_mismatch =
    "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,_CONST ivector& nch)\n";
const char* const column_vector_bounds_mismatch =
    "Incompatible array bounds in dmatrix(int nrl,int nrh,int ncl,_CONST ivector& nch)\n";
const char* const descriptor_bounds_mismatch =
    "Incompatible array bounds in dvar3_array(int nrl,int nrh,_CONST index_type& nrl,_CONST index_type& nrh,"
    "_CONST index_type& ncl,_CONST index_type& nch)\n";
const char* const assignment_mismatch =
    " Incompatible array bounds in dvar_matrix& operator = (_CONST dvar_vector&)\n";

// True when every vector spans exactly sl..sh; otherwise the text ends the
// run with status 1. The vectors are tested in the order given.
bool spans_slices(int sl, int sh, std::initializer_list<const ivector*> vectors, const char* mismatch) {
  for (const ivector* v : vectors) {
    // A nonzero ivector_check means a mismatch: for slices 1..3 a vector over 1..4 is refused,
    // although it has an element for each slice. The first mismatch ends the loop, so later
    // vectors are not looked at.
    if (ivector_check(*v, sl, sh)) {
      ad_fatal(mismatch, 1);
      // Callers return on false before allocate_each, so a mismatch leaves the array as it was,
      // even where ad_fatal comes back.
      return false;
    }
  }
  return true;
}

// One report line: pair_line(4, 3) gives "4 3" and a newline.
std::string pair_line(int a, int b) { return std::to_string(a) + " " + std::to_string(b) + "\n"; }

// The descriptor test of nrl and nrh against sl..sh. On failure the run ends
// with status 1 after lines naming what was compared: both isinteger()
// values, then sl and sh against nrl's bounds and against nrh's, the last
// pair (sh against nrh's indexmax()) only when with_upper_of_nrh is set.
bool descriptors_span_slices(int sl, int sh, const index_type& nrl, const index_type& nrh,
                             bool with_upper_of_nrh) {
  if (!index_bounds_disagree(nrl, sl, sh) && !index_bounds_disagree(nrh, sl, sh)) return true;
  // The report is built only after a failure and covers both descriptors, whichever one disagreed.
  // For slices 1..4 and an nrl over 1..3, the second and third lines read "1 1" and "4 3", so the
  // unequal pair shows the bound at fault.
  std::string report = pair_line(nrl.isinteger(), nrh.isinteger()) + pair_line(sl, nrl.indexmin()) +
                       pair_line(sh, nrl.indexmax()) + pair_line(sl, nrh.indexmin());
  if (with_upper_of_nrh) report += pair_line(sh, nrh.indexmax());
  ad_fatal(report + descriptor_bounds_mismatch, 1);
  return false;
}
}  // namespace

dvar3_array::dvar3_array(int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  // With sh < sl nothing is called and the array keeps its default state.
  if (sh >= sl) allocate(sl, sh, nrl, nrh, ncl, nch);
}

dvar3_array::dvar3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch) {
  // The allocate form called here has no empty-range test of its own, so this condition is what
  // keeps an empty range from reaching allocate_each.
  if (sh >= sl) allocate(sl, sh, nrl, nrh, ncl, nch);
}

dvar3_array::dvar3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, const ivector& nch) {
  if (sh >= sl) allocate(sl, sh, nrl, nrh, ncl, nch);
}

dvar3_array::dvar3_array(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch) {
  if (sh >= sl) allocate(sl, sh, nrl, nrh, ncl, nch);
}

dvar3_array::dvar3_array(int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl,
                         const ivector& nch) {
  if (sh >= sl) allocate(sl, sh, nrl, nrh, ncl, nch);
}

dvar3_array::dvar3_array(ad_integer sl, ad_integer sh, const index_type& nrl, const index_type& nrh,
                         const index_type& ncl, const index_type& nch) {
  // No range test is needed before this call: the descriptor form of allocate handles sh < sl
  // itself.
  allocate(sl, sh, nrl, nrh, ncl, nch);
#ifdef MORVIL_SAFE_BUILD
  // Only the safe build zeroes the new elements here. After an empty range this does nothing,
  // since initialize() returns at once without a shape.
  initialize();
#endif
}

dvar3_array::dvar3_array(const d3_array& m) {
  // The shape must come first: each slice takes the bounds of m's slice, so the assignments in the
  // loop below meet slices of matching bounds. An unallocated m leaves no shape and ends the
  // constructor early.
  allocate(m);
  if (!shape) return;
  for (int i = indexmin(); i <= indexmax(); ++i) t[i] = m.elem(i);
}

void dvar3_array::allocate(int sl, int sh) {
  if (sh < sl) {
    allocate();
    return;
  }
  // The empty function leaves the slices as the slice array creates them, without rows. sub()
  // relies on this and then fills each one with a shared slice.
  allocate_each(sl, sh, allocation_failure, [](dvar_matrix&, int) {});
}

void dvar3_array::allocate(ad_integer sl, ad_integer sh) { allocate(int(sl), int(sh)); }

void dvar3_array::allocate(int sl, int sh, int nrl, int nrh) {
  if (sh < sl) {
    allocate();
    return;
  }
  // Only row bounds are passed on; this form sets no column bounds.
  allocate_each(sl, sh, allocation_failure, [=](dvar_matrix& slice, int) { slice.allocate(nrl, nrh); });
}

void dvar3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  if (sh < sl) {
    allocate();
    return;
  }
  allocate_each(sl, sh, allocation_failure,
                [=](dvar_matrix& slice, int) { slice.allocate(nrl, nrh, ncl, nch); });
}

void dvar3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch) {
  // nrh is read at each slice number without a span test first, so it must have an element for
  // each of sl..sh. With nrl = 1, nrh(1) = 3 and nrh(2) = 5, slice 1 gets rows 1..3 and slice 2
  // rows 1..5.
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl, nrh(i), ncl, nch); });
}

void dvar3_array::allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const ivector& nch) {
  if (sh < sl) {
    allocate();
    return;
  }
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl, nrh(i), ncl, nch(i)); });
}

void dvar3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl,
                           const ivector& nch) {
  if (sh < sl) {
    allocate();
    return;
  }
  // All four bounds come from element i of their vectors, so each vector must cover sl..sh; no
  // span test comes before these reads.
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl(i), nrh(i), ncl(i), nch(i)); });
}

void dvar3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch) {
  if (sh < sl) {
    allocate();
    return;
  }
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl, nrh, ncl(i), nch); });
}

void dvar3_array::allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch) {
  // The order matters: an empty range is settled before the vector is tested, so slices 1..0 give
  // an unallocated array whatever bounds nrl has.
  if (sh < sl) {
    allocate();
    return;
  }
  if (!spans_slices(sl, sh, {&nrl}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl(i), nrh, ncl, nch); });
}

void dvar3_array::allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch) {
  // Here the span test comes first and also applies to an empty range: for slices 1..0, vectors
  // over 1..3 end the run with status 1.
  if (!spans_slices(sl, sh, {&nrl, &nrh}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl(i), nrh(i), ncl, nch); });
}

void dvar3_array::allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch) {
  if (sh < sl) {
    allocate();
    return;
  }
  // Only the upper column bound varies by slice, hence the text that names a single vector.
  if (!spans_slices(sl, sh, {&nch}, column_vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl, nrh, ncl, nch(i)); });
}

void dvar3_array::allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch) {
  if (sh < sl) {
    allocate();
    return;
  }
  if (!spans_slices(sl, sh, {&ncl, &nch}, vector_bounds_mismatch)) return;
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(nrl, nrh, ncl(i), nch(i)); });
}

void dvar3_array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh) {
  if (sh < sl) {
    allocate();
    return;
  }
  // Indexing a descriptor at i gives the bound for slice i, which ad_integer turns into a number.
  // The descriptors' own bounds are not compared with sl..sh in this form, unlike the ad_integer
  // form below.
  allocate_each(sl, sh, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(ad_integer(nrl[i]), ad_integer(nrh[i])); });
}

void dvar3_array::allocate(ad_integer sl, ad_integer sh, const index_type& nrl, const index_type& nrh) {
  const int lo = sl;
  const int hi = sh;
  if (hi < lo) {
    allocate();
    return;
  }
  // The false leaves the comparison of sh with nrh's upper bound out of the report; the test
  // itself still covers it.
  if (!descriptors_span_slices(lo, hi, nrl, nrh, false)) return;
  allocate_each(lo, hi, allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(ad_integer(nrl[i]), ad_integer(nrh[i])); });
}

void dvar3_array::allocate(ad_integer sl, ad_integer sh, const index_type& nrl, const index_type& nrh,
                           const index_type& ncl, const index_type& nch) {
  const int lo = sl;
  const int hi = sh;
  if (hi < lo) {
    allocate();
    return;
  }
  if (!descriptors_span_slices(lo, hi, nrl, nrh, true)) return;
  allocate_each(lo, hi, allocation_failure, [&](dvar_matrix& slice, int i) {
    // The row bounds become integers here, while ncl[i] and nch[i] go on as descriptors, so the
    // slice can choose column bounds for each of its rows. Only nrl and nrh were tested against
    // the slice range.
    slice.allocate(ad_integer(nrl[i]), ad_integer(nrh[i]), ncl[i], nch[i]);
  });
}

void dvar3_array::allocate(const d3_array& m) {
  if (!m) {
    allocate();
    return;
  }
  // Only bounds are wanted from m; the constructor and operator= copy values in a separate step.
  allocate_each(m.indexmin(), m.indexmax(), allocation_failure,
                [&](dvar_matrix& slice, int i) { slice.allocate(m.elem(i)); });
}

void dvar3_array::allocate(const dvar3_array& m) { allocate_like(m, allocation_failure); }

// One named result on every path, so the caller's array is the only holder of
// the view's slice array however the return is carried out.
dvar3_array dvar3_array::sub(int lo, int hi) const {
  dvar3_array view;
  if (!shape) return view;
  // The view keeps the original slice numbers: sub(2, 3) of an array over 1..5 is indexed 2..3.
  // With hi < lo it stays unallocated and is returned by the test below.
  view.allocate(lo, hi);
  if (!view) return view;
  // Each slice is shared, not copied, so a write to an element through the view shows in this
  // array. The range lo..hi must lie within this array's slices, because t[i] is read for each of
  // them.
  for (int i = lo; i <= hi; ++i) view.t[i].shallow_copy(t[i]);
  return view;
}

dvar3_array& dvar3_array::operator=(const dvar3_array& other) {
  assign_each(other, assignment_mismatch);
  return *this;
}

dvar3_array& dvar3_array::operator=(const d3_array& m) {
  // An unallocated array matches only another one.
  const bool match = shape ? !!m && indexmin() == m.indexmin() && indexmax() == m.indexmax() : !m;
  if (!match) {
    ad_fatal(assignment_mismatch, 21);
    return *this;
  }
  // Two unallocated arrays pass the match, but there are no slices to assign.
  if (!shape) return *this;
  // Only the slice ranges have been compared so far; row and column bounds are left to each
  // slice's own assignment.
  for (int i = indexmin(); i <= indexmax(); ++i) t[i] = m.elem(i);
  return *this;
}

dvar3_array& dvar3_array::operator=(double x) {
  if (!shape) return *this;
  for (int i = indexmin(); i <= indexmax(); ++i) t[i] = x;
  return *this;
}

void dvar3_array::initialize() {
  if (!shape) return;
  for (int i = indexmin(); i <= indexmax(); ++i) t[i].initialize();
}

void dvar3_array::report_unallocated() { ad_fatal("trying to access an unallocated object\n", 21); }

void dvar3_array::report_slice_index(const char* text, const char* label, int bound, int i) {
  // Nothing is put between label and bound, so the label must bring its own space: "low is " with
  // bound 1 and i = 0 gives "low is 1  you have 0".
  ad_fatal(
      std::string(text) + "\n" + label + std::to_string(bound) + "  you have " + std::to_string(i) + "\n", 1);
}

void d3_array::allocate(const dvar3_array& m) {
  if (!m) {
    allocate();
    return;
  }
  // Each slice takes its row range and row bounds from m's slice, but no values, so the caller has
  // to fill the constant array before reading it.
  allocate_each(m.indexmin(), m.indexmax(), " Error allocating memory in d3_array contructor\n",
                [&](dmatrix& slice, int i) { slice.allocate(m.elem(i)); });
}
