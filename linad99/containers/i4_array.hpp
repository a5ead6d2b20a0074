// The 4-dimensional array of ints: elements index_min..index_max, each an
// i3_array allocated with its own bounds. Copies share the element array
// through a pooled vector_shapex record; the last holder frees it. It serves
// mainly as the bounds of ragged allocations. No accessor tests its indices.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/i3_array.hpp"
#include "containers/slice_array.hpp"
#include "containers/vector_shape.hpp"

class i4_array : public slice_array<i3_array, vector_shapex> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. An empty range gives the unallocated array.
  i4_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  i4_array(const i4_array& other) : slice_array() { share(other); }
  i4_array(int lo, int hi) { allocate(lo, hi); }

  using slice_array::allocate;
  // Every element an empty i3_array.
  void allocate(int lo, int hi);
  // Every element rectangular: slices sl..sh, rows nrl..nrh, columns ncl..nch.
  void allocate(int lo, int hi, int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // m's range, element l shaped like m's element l; values are not copied.
  void allocate(const i4_array& m);
  // Descriptor forms (descriptor_allocation.cpp): element l is the i3_array
  // of slices sl[l]..sh[l] from nrl[l], nrh[l], ncl[l], nch[l], with that
  // form's bound test; the constructor wraps its bounds in descriptors.
  i4_array(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl,
           const i3_array& nch);
  void allocate(const ad_integer& lo, const ad_integer& hi, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch);

  // Ranges must be equal (else status 21); the values are copied element by
  // element unless both hold one element array.
  i4_array& operator=(const i4_array& other);
  // Every element becomes 0; an unallocated array is left alone.
  void initialize();

  i3_array& operator()(int l) { return t[l]; }
  const i3_array& operator()(int l) const { return t[l]; }
  i3_array& operator[](int l) { return t[l]; }
  const i3_array& operator[](int l) const { return t[l]; }
  imatrix& operator()(int l, int i) { return t[l].elem(i); }
  const imatrix& operator()(int l, int i) const { return t[l].elem(i); }
  ivector& operator()(int l, int i, int j) { return t[l].elem(i).elem(j); }
  const ivector& operator()(int l, int i, int j) const { return t[l].elem(i).elem(j); }
  int& operator()(int l, int i, int j, int k) { return t[l].elem(i).elem(j).elem(k); }
  const int& operator()(int l, int i, int j, int k) const { return t[l].elem(i).elem(j).elem(k); }
  using slice_array::elem;
  imatrix& elem(int l, int i) { return t[l].elem(i); }
  ivector& elem(int l, int i, int j) { return t[l].elem(i).elem(j); }
  int& elem(int l, int i, int j, int k) { return t[l].elem(i).elem(j).elem(k); }

  // Bounds. A level that does not exist (no array, no slice, a first slice
  // without rows) reports the empty range 1..0.
  int hslicemin() const { return indexmin(); }
  int hslicemax() const { return indexmax(); }
  int hslicesize() const { return indexmax() - indexmin() + 1; }
  int size() const { return indexmax() - indexmin() + 1; }
  // Slices of element index_min.
  int slicemin() const { return has_elements() ? first().slicemin() : 1; }
  int slicemax() const { return has_elements() ? first().slicemax() : 0; }
  int slicesize() const { return has_elements() ? first().slicesize() : 0; }
  // Rows of the first slice of that element.
  int rowmin() const { return has_elements() ? first().rowmin() : 1; }
  int rowmax() const { return has_elements() ? first().rowmax() : 0; }
  int rowsize() const { return has_elements() ? first().rowsize() : 0; }
  // Columns of the last row of that first slice.
  int colmin() const { return last_row_of_first_slice() ? last_row_of_first_slice()->indexmin() : 1; }
  int colmax() const { return last_row_of_first_slice() ? last_row_of_first_slice()->indexmax() : 0; }
  int colsize() const { return last_row_of_first_slice() ? last_row_of_first_slice()->size() : 0; }

 private:
  // Null when the array, its first element's first slice or that slice's
  // rows are missing.
  const ivector* last_row_of_first_slice() const;
};
