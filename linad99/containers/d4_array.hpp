// The 4-dimensional array of doubles: elements hslice_min..hslice_max, each a
// d3_array allocated with its own bounds, so one call can build a ragged
// array. Copies and sub-range views share the element array through a
// four_array_shape; the last holder frees it. It is the element type of
// d5_array. No accessor tests its indices, in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d3_array.hpp"
#include "containers/four_array_shape.hpp"
#include "containers/i3_array.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/slice_array.hpp"

class index_type;

class d4_array : public slice_array<d3_array, four_array_shape> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before.
  d4_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  d4_array(const d4_array& other) : slice_array() { share(other); }
  d4_array(int lo, int hi) { allocate(ad_integer(lo), ad_integer(hi)); }
  d4_array(int lo, int hi, int sl, int sh, int nrl, int nrh, int ncl, int nch) {
    allocate(lo, hi, sl, sh, nrl, nrh, ncl, nch);
  }
  // The vectors are taken by value, as shared copies.
  d4_array(int lo, int hi, int sl, int sh, ivector nrl, ivector nrh, ivector ncl, ivector nch) {
    allocate(lo, hi, sl, sh, nrl, nrh, ncl, nch);
  }
  d4_array(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl, int nch) {
    allocate(lo, hi, sl, sh, nrl, nrh, ncl, nch);
  }
  d4_array(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl,
           const i3_array& nch) {
    allocate(lo, hi, sl, sh, nrl, nrh, ncl, nch);
  }
  d4_array(int lo, int hi, const index_type& sl, const index_type& sh, const index_type& nrl,
           const index_type& nrh, const index_type& ncl, const index_type& nch) {
    allocate(lo, hi, sl, sh, nrl, nrh, ncl, nch);
  }

  // The integer, vector, matrix and model forms have no empty-range test
  // (hi = lo - 1 gives an allocated array without elements); the forms with
  // ad_integer bounds make the array unallocated when hi < lo. Bound vectors,
  // matrices and descriptors are read at every l from lo to hi: v(l) is
  // element l of v, m(l) row l of m, a(l) slice l of a, d[l] the descriptor
  // one level down. Element l is allocated by the d3_array overload the
  // arguments call for, with that overload's bound tests.
  using slice_array::allocate;
  // Every element an empty d3_array.
  void allocate(ad_integer lo, ad_integer hi);
  // Every element rectangular: slices sl..sh, rows nrl..nrh, columns ncl..nch.
  void allocate(int lo, int hi, int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Slice k of every element has rows nrl..nrh and columns ncl(k)..nch(k).
  void allocate(int lo, int hi, int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch);
  // Element l: slices sl..sh, rows nrl(l)..nrh(l), columns ncl(l)..nch(l).
  void allocate(int lo, int hi, int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl,
                const ivector& nch);
  // Element l: slices sl..sh(l); slice k rows nrl..nrh(l)(k), columns ncl..nch.
  void allocate(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl, int nch);
  // Element l: slices sl..sh(l); slice k rows nrl..nrh(l)(k), row j of it
  // columns ncl..nch(l)(k)(j).
  void allocate(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl,
                const i3_array& nch);
  // Element l: slices sl[l]..sh[l], every one an empty matrix.
  void allocate(ad_integer lo, ad_integer hi, const index_type& sl, const index_type& sh);
  // Element l: slices sl[l]..sh[l], slice k rows nrl[l][k]..nrh[l][k]
  // without columns.
  void allocate(ad_integer lo, ad_integer hi, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh);
  // Element l: slices sl[l]..sh[l] allocated from the remaining descriptors
  // at slot l.
  void allocate(ad_integer lo, ad_integer hi, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch);
  void allocate(int lo, int hi, const index_type& sl, const index_type& sh, const index_type& nrl,
                const index_type& nrh, const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d4_array& m);

  // Another holder of other's elements, overwriting this one without release.
  void shallow_copy(const d4_array& other) { share(other); }
  // A view of elements lo..hi (inside this array's range): a new element
  // array whose elements share this array's slices, so writes show through.
  // hi < lo gives an unallocated view.
  d4_array sub(int lo, int hi) const;

  // First-index ranges must be equal (else status 1); then element l is
  // assigned from m's element l, whose own test covers the slice ranges.
  d4_array& operator=(const d4_array& m);
  // Every element becomes 0; an unallocated array is left alone.
  void initialize();

  // Division in place: every element divided by d, each slice through the
  // next lower dimension's division (in arith/higher_array_arithmetic.cpp).
  void operator/=(double d);

  d3_array& operator()(int l) { return t[l]; }
  const d3_array& operator()(int l) const { return t[l]; }
  d3_array& operator[](int l) { return t[l]; }
  const d3_array& operator[](int l) const { return t[l]; }
  dmatrix& operator()(int l, int i) { return t[l].elem(i); }
  const dmatrix& operator()(int l, int i) const { return t[l].elem(i); }
  dvector& operator()(int l, int i, int j) { return t[l].elem(i).elem(j); }
  const dvector& operator()(int l, int i, int j) const { return t[l].elem(i).elem(j); }
  double& operator()(int l, int i, int j, int k) { return t[l].elem(i).elem(j).elem(k); }
  const double& operator()(int l, int i, int j, int k) const { return t[l].elem(i).elem(j).elem(k); }
  using slice_array::elem;
  dmatrix& elem(int l, int i) { return t[l].elem(i); }
  const dmatrix& elem(int l, int i) const { return t[l].elem(i); }
  dvector& elem(int l, int i, int j) { return t[l].elem(i).elem(j); }
  const dvector& elem(int l, int i, int j) const { return t[l].elem(i).elem(j); }
  double& elem(int l, int i, int j, int k) { return t[l].elem(i).elem(j).elem(k); }
  const double& elem(int l, int i, int j, int k) const { return t[l].elem(i).elem(j).elem(k); }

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
  // Columns of the last row of that first slice (a d3_array answers for
  // its first row).
  int colmin() const { return last_row_of_first_slice() ? last_row_of_first_slice()->indexmin() : 1; }
  int colmax() const { return last_row_of_first_slice() ? last_row_of_first_slice()->indexmax() : 0; }
  int colsize() const { return last_row_of_first_slice() ? last_row_of_first_slice()->size() : 0; }

 private:
  // Null when the array, its first element's first slice or that slice's
  // rows are missing.
  const dvector* last_row_of_first_slice() const;
};
