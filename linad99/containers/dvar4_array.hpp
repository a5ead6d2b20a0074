// The 4-dimensional array of differentiable variables: elements
// hslice_min..hslice_max, each a dvar3_array allocated with its own bounds,
// so one call can build a ragged array. The values live in the rows of the
// innermost matrices; copies and sub-range views share the element array
// through a four_array_shape, and the last holder frees it. It is the element
// type of dvar5_array. No accessor tests its indices, in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d4_array.hpp"
#include "containers/dvar3_array.hpp"
#include "containers/four_array_shape.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/slice_array.hpp"

class index_type;

class dvar4_array : public slice_array<dvar3_array, four_array_shape> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before.
  dvar4_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  dvar4_array(const dvar4_array& other) : slice_array() { share(other); }
  dvar4_array(int hsl, int hsh) { allocate(ad_integer(hsl), ad_integer(hsh)); }
  dvar4_array(int hsl, int hsh, int sl, int sh, int nrl, int nrh, int ncl, int nch) {
    allocate(hsl, hsh, sl, sh, nrl, nrh, ncl, nch);
  }
  dvar4_array(int hsl, int hsh, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl, int nch) {
    allocate(hsl, hsh, sl, sh, nrl, nrh, ncl, nch);
  }
  // The vectors are taken by value, as shared copies.
  dvar4_array(int hsl, int hsh, int sl, int sh, ivector nrl, ivector nrh, ivector ncl, ivector nch) {
    allocate(hsl, hsh, sl, sh, nrl, nrh, ncl, nch);
  }
  dvar4_array(ad_integer hsl, ad_integer hsh, const index_type& sl, const index_type& sh,
              const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch) {
    allocate(hsl, hsh, sl, sh, nrl, nrh, ncl, nch);
  }
  // Shaped like m, then element l takes m's element l, recorded as constants.
  dvar4_array(const d4_array& m);

  // No form has an empty-range test at this level: hsh must be at least
  // hsl - 1, and hsh = hsl - 1 gives an allocated array without elements.
  // Element l is allocated by the dvar3_array overload the arguments call
  // for, with that overload's empty-range and bound tests: v(l) is element
  // l of v, m(l) row l of m, d[l] the descriptor one level down.
  using slice_array::allocate;
  // Every element an empty dvar3_array.
  void allocate(ad_integer hsl, ad_integer hsh);
  // Every element rectangular: slices sl..sh, rows nrl..nrh, columns ncl..nch.
  void allocate(int hsl, int hsh, int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Element l: slices sl..sh(l), slice k of it rows nrl..nrh(l)(k).
  void allocate(int hsl, int hsh, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl, int nch);
  // Element l: slices sl..sh, rows nrl(l)..nrh(l), columns ncl(l)..nch(l).
  void allocate(int hsl, int hsh, int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl,
                const ivector& nch);
  // Slice k of every element: rows nrl..nrh, columns ncl(k)..nch(k); both
  // vectors tested against sl..sh.
  void allocate(int hsl, int hsh, int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch);
  // Element l: slices sl[l]..sh[l], every one an empty matrix.
  void allocate(ad_integer hsl, ad_integer hsh, const index_type& sl, const index_type& sh);
  // Element l: slices sl[l]..sh[l] with rows from nrl[l] and nrh[l].
  void allocate(ad_integer hsl, ad_integer hsh, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh);
  // Element l: slices sl[l]..sh[l] allocated from the remaining descriptors
  // at slot l.
  void allocate(ad_integer hsl, ad_integer hsh, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d4_array& m);
  void allocate(const dvar4_array& m);

  // Another holder of other's elements, overwriting this one without release.
  void shallow_copy(const dvar4_array& other) { share(other); }
  // A view of elements lo..hi (inside this array's range): a new element
  // array whose elements share this array's slice arrays, so writes show
  // through. hi < lo gives an unallocated view.
  dvar4_array sub(int lo, int hi) const;

  // The first-index ranges must be equal (else status 1; an unallocated
  // array matches only another one); then element l is assigned from m's
  // element l by the 3-dimensional assignment, which records one entry per
  // row and copies nothing between holders of one slice array.
  dvar4_array& operator=(const dvar4_array& m);
  dvar4_array& operator=(const d4_array& m);

  // In-place division: every element divided by the scalar through the
  // dvar3_array division, which records; nothing is returned (in
  // arith/dvar_higher_array_arithmetic.cpp).
  void operator/=(const double& d);
  void operator/=(const prevariable& x);
  // Every element becomes 0, recorded; an unallocated array is left alone.
  void initialize();

  dvar3_array& operator()(int i) { return t[i]; }
  const dvar3_array& operator()(int i) const { return t[i]; }
  dvar3_array& operator[](int i) { return t[i]; }
  const dvar3_array& operator[](int i) const { return t[i]; }
  dvar_matrix& operator()(int i, int j) { return t[i].elem(j); }
  const dvar_matrix& operator()(int i, int j) const { return t[i].elem(j); }
  dvar_vector& operator()(int i, int j, int k) { return t[i].elem(j).elem(k); }
  const dvar_vector& operator()(int i, int j, int k) const { return t[i].elem(j).elem(k); }
  prevariable operator()(int i, int j, int k, int l) const { return t[i].elem(j, k, l); }
  using slice_array::elem;
  dvar_matrix& elem(int i, int j) { return t[i].elem(j); }
  const dvar_matrix& elem(int i, int j) const { return t[i].elem(j); }
  dvar_vector& elem(int i, int j, int k) { return t[i].elem(j).elem(k); }
  const dvar_vector& elem(int i, int j, int k) const { return t[i].elem(j).elem(k); }
  prevariable elem(int i, int j, int k, int l) const { return t[i].elem(j, k, l); }

  // Bounds. A level that does not exist (no array, no element, a first
  // slice without rows) reports the empty range 1..0.
  int hslicemin() const { return indexmin(); }
  int hslicemax() const { return indexmax(); }
  int hslicesize() const { return indexmax() - indexmin() + 1; }
  // Slices of element hslice_min.
  int slicemin() const { return has_elements() ? first().slicemin() : 1; }
  int slicemax() const { return has_elements() ? first().slicemax() : 0; }
  int slicesize() const { return has_elements() ? first().slicesize() : 0; }
  // Rows of the first slice of that element.
  int rowmin() const { return has_elements() ? first().rowmin() : 1; }
  int rowmax() const { return has_elements() ? first().rowmax() : 0; }
  int rowsize() const { return has_elements() ? first().rowsize() : 0; }
  // Columns of the last row of that first slice (a dvar3_array answers for
  // its first row).
  int colmin() const { return last_row_of_first_slice() ? last_row_of_first_slice()->indexmin() : 1; }
  int colmax() const { return last_row_of_first_slice() ? last_row_of_first_slice()->indexmax() : 0; }
  int colsize() const { return last_row_of_first_slice() ? last_row_of_first_slice()->size() : 0; }

 private:
  // The shape record, then the element array of hsh - hsl + 1 empty
  // elements biased so that element l is t[l]; each failure reports its own
  // text with status 21 and leaves the array unallocated.
  bool make_elements(int hsl, int hsh);
  template <class Fill>
  void allocate_elements_with(int hsl, int hsh, Fill fill) {
    if (!make_elements(hsl, hsh)) return;
    for (int l = hsl; l <= hsh; ++l) fill(t[l], l);
  }
  // Null when the array, its first element's first slice or that slice's
  // rows are missing.
  const dvar_vector* last_row_of_first_slice() const;
};
