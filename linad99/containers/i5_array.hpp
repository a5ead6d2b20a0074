// The 5-dimensional array of ints: elements index_min..index_max, each an
// i4_array allocated with its own bounds, shared between copies through a
// pooled vector_shapex record like i4_array, one level up. It is mostly a
// layout for text input and output. No accessor tests its indices.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/i4_array.hpp"
#include "containers/slice_array.hpp"
#include "containers/vector_shape.hpp"

class i5_array : public slice_array<i4_array, vector_shapex> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. An empty range gives the unallocated array.
  i5_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  i5_array(const i5_array& other) : slice_array() { share(other); }

  using slice_array::allocate;
  // Every element an empty i4_array.
  void allocate(int hhsl, int hhsu);
  // Every element rectangular: elements hsl..hsu of slices sl..sh, rows
  // nrl..nrh, columns ncl..nch.
  void allocate(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // m's range, element l shaped like m's element l; values are not copied.
  void allocate(const i5_array& m);
  // Descriptor form: element l is the i4_array hsl[l]..hsu[l] from the other
  // descriptors at slot l (descriptor_allocation.cpp).
  void allocate(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch);

  // Ranges must be equal (else status 21); the values are copied element by
  // element unless both hold one element array.
  i5_array& operator=(const i5_array& other);

  i4_array& operator()(int l) { return t[l]; }
  const i4_array& operator()(int l) const { return t[l]; }
  i4_array& operator[](int l) { return t[l]; }
  const i4_array& operator[](int l) const { return t[l]; }
  i3_array& operator()(int l, int m) { return t[l].elem(m); }
  const i3_array& operator()(int l, int m) const { return t[l].elem(m); }
  imatrix& operator()(int l, int m, int i) { return t[l].elem(m).elem(i); }
  const imatrix& operator()(int l, int m, int i) const { return t[l].elem(m).elem(i); }
  ivector& operator()(int l, int m, int i, int j) { return t[l].elem(m).elem(i).elem(j); }
  const ivector& operator()(int l, int m, int i, int j) const { return t[l].elem(m).elem(i).elem(j); }
  int& operator()(int l, int m, int i, int j, int k) { return t[l].elem(m).elem(i).elem(j).elem(k); }
  const int& operator()(int l, int m, int i, int j, int k) const {
    return t[l].elem(m).elem(i).elem(j).elem(k);
  }

  // Bounds; the lower levels are those the first element reports for its
  // first element (the empty range 1..0 where a level does not exist).
  int hslicemin() const { return indexmin(); }
  int hslicemax() const { return indexmax(); }
  int hslicesize() const { return indexmax() - indexmin() + 1; }
  int size() const { return indexmax() - indexmin() + 1; }
  int slicemin() const { return has_elements() ? first().slicemin() : 1; }
  int slicemax() const { return has_elements() ? first().slicemax() : 0; }
  int slicesize() const { return has_elements() ? first().slicesize() : 0; }
  int rowmin() const { return has_elements() ? first().rowmin() : 1; }
  int rowmax() const { return has_elements() ? first().rowmax() : 0; }
  int rowsize() const { return has_elements() ? first().rowsize() : 0; }
  int colmin() const { return has_elements() ? first().colmin() : 1; }
  int colmax() const { return has_elements() ? first().colmax() : 0; }
  int colsize() const { return has_elements() ? first().colsize() : 0; }
};
