// The 3-dimensional array of ints: slices slice_min..slice_max, each an
// imatrix with its own rows, each row with its own columns, so one call can
// build a ragged array. Copies share the slice array through a
// three_array_shape; the last holder frees it. It gives the bounds of ragged
// 4-dimensional allocations and is the element type of i4_array.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/slice_array.hpp"
#include "containers/three_array_shape.hpp"

class i3_array : public matrix_slices<imatrix> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before.
  i3_array() {}
  // Another holder of other's slices; copying an unallocated array warns.
  i3_array(const i3_array& other);
  i3_array(int sl, int sh) { allocate(sl, sh); }
  // Slices sl..sh, every one another holder of m's rows.
  i3_array(int sl, int sh, const imatrix& m);
  i3_array(int sl, int sh, int nrl, int nrh, int ncl, int nch) { allocate(sl, sh, nrl, nrh, ncl, nch); }
  i3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  i3_array(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  i3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, const imatrix& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }

  // There is no empty-range test: sh = sl - 1 gives an allocated array
  // without slices. Bound vectors and matrices are read at every slice index
  // (through the tested vector access in the safe build).
  using slice_array::allocate;
  // Every slice an empty matrix.
  void allocate(int sl, int sh);
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Slice i has rows nrl..nrh(i), columns ncl..nch.
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch);
  // Slice i has rows nrl..nrh, columns ncl(i)..nch(i).
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch);
  // Slice i has rows nrl..nrh(i); its row j has columns ncl..nch(i)(j).
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const imatrix& nch);
  // m's slice range, slice i shaped like m's slice i; values are not copied.
  void allocate(const i3_array& m);
  // Descriptor forms: slice i has rows nrl[i]..nrh[i], its columns from
  // ncl[i], nch[i]; all four are tested against sl..sh, and sh < sl gives the
  // unallocated array (descriptor_allocation.cpp).
  i3_array(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
           const index_type& nch);
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                const index_type& nch);

  // Slice ranges must be equal (else status 21); the values are copied slice
  // by slice unless both hold one slice array.
  i3_array& operator=(const i3_array& other);
  // Every element becomes 0; an unallocated array is left alone.
  void initialize();

  // In the safe build the slice index is tested (operator[] and operator()(i):
  // too low 21, too high 22; the two- and three-index forms: status 1), then
  // the slice's own accessors apply. elem tests nothing in either build.
  imatrix& operator[](int i) { return checked_slice(i); }
  const imatrix& operator[](int i) const { return checked_slice(i); }
  imatrix& operator()(int i) { return checked_slice(i); }
  const imatrix& operator()(int i) const { return checked_slice(i); }
  ivector& operator()(int i, int j) { return slice_of_element(i)(j); }
  const ivector& operator()(int i, int j) const { return slice_of_element(i)(j); }
  int& operator()(int i, int j, int k) { return slice_of_element(i)(j, k); }
  const int& operator()(int i, int j, int k) const { return slice_of_element(i)(j, k); }


 private:

  imatrix& checked_slice(int i) const {
#ifdef MORVIL_SAFE_BUILD
    if (i < indexmin())
      report_matrix_bound("matrix bound exceeded -- row index too low in 3d_array::operator[]", "value was",
                          i, 21);
    if (i > indexmax())
      report_matrix_bound("matrix bound exceeded -- row index too high in 3d_array::operator[]", "value was",
                          i, 22);
#endif
    return t[i];
  }
  imatrix& slice_of_element(int i) const {
#ifdef MORVIL_SAFE_BUILD
    if (i < indexmin())
      report_slice_index("array bound exceeded -- slice index too low in i3_array::operator(int,int)");
    if (i > indexmax())
      report_slice_index("array bound exceeded -- slice index too high in i3_array::operator(int,int)");
#endif
    return t[i];
  }
  // The text, no newline, and status 1.
  [[gnu::cold, gnu::noinline]] static void report_slice_index(const char* text);
};
