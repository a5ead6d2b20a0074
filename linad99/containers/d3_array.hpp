// The 3-dimensional array of doubles: slices slice_min..slice_max, each a
// dmatrix with its own rows, each row with its own columns, so one call can
// build a ragged array. Copies, returns by value and sub-range views share
// the slice array through a three_array_shape; the last holder frees it. It
// is the element type of d4_array and the operand of the higher-array
// arithmetic; its saved positions and values serve derivative routines.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/dmatrix.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "containers/slice_array.hpp"
#include "containers/three_array_shape.hpp"

class index_type;

// The slice range of a d3_array, saved for a derivative routine.
class random_number_generator;

class d3_array_position {
 public:
  int min;
  int max;

  d3_array_position(int mmin, int mmax) : min(mmin), max(mmax) {}

  int indexmin() const { return min; }
  int indexmax() const { return max; }
};

class d3_array : public matrix_slices<dmatrix> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before.
  d3_array() {}
  // Another holder of other's slices; a copy of an empty array is empty.
  d3_array(const d3_array& other) : matrix_slices() { share(other); }
  // Slices p.min..p.max, every one an empty matrix.
  d3_array(const d3_array_position& p) { allocate(p.min, p.max); }
  d3_array(int sl, int sh) { allocate(sl, sh); }
  d3_array(int sl, int sh, int nrl, int nrh, int ncl, int nch) { allocate(sl, sh, nrl, nrh, ncl, nch); }
  d3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, const ivector& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  d3_array(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  d3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  d3_array(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  d3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, const imatrix& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  d3_array(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, const imatrix& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  d3_array(int sl, int sh, const ivector& nrl, const ivector& nrh, const imatrix& ncl, const imatrix& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }
  d3_array(const ad_integer& sl, const ad_integer& sh, const index_type& nrl, const index_type& nrh,
           const index_type& ncl, const index_type& nch) {
    allocate(sl, sh, nrl, nrh, ncl, nch);
  }

  // Except for the six-descriptor form, there is no empty-range test:
  // sh = sl - 1 gives an allocated array without slices. Where a comment
  // says "tested", those index vectors must run over exactly sl..sh (else
  // status 1, before anything is allocated); the other bound vectors and matrices are read at every slice index
  // (through the tested vector access in the safe build). v(i) is element i
  // of v, m(i) row i of m and m(i)(j) its element j.
  using slice_array::allocate;
  // Every slice an empty matrix.
  void allocate(int sl, int sh);
  // Every slice rows nrl..nrh without columns.
  void allocate(int sl, int sh, int nrl, int nrh);
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Slice i: rows nrl..nrh(i), columns ncl..nch(i).
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const ivector& nch);
  // Slice i: rows nrl..nrh, columns ncl(i)..nch(i).
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch);
  // Slice i: rows nrl..nrh(i), columns ncl..nch; nrh tested.
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch);
  // Slice i: rows nrl..nrh, columns ncl(i)..nch; ncl tested.
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch);
  // Slice i: rows nrl..nrh, columns ncl..nch(i); nch tested.
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch);
  // Slice i: rows nrl(i)..nrh, columns ncl..nch; nrl tested.
  void allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch);
  // Slice i: rows nrl(i)..nrh(i), columns ncl..nch; nrl and nrh tested.
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch);
  // Slice i: rows nrl(i)..nrh(i), columns ncl(i)..nch(i); nrl and nrh tested.
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl,
                const ivector& nch);
  // Slice i: rows nrl..nrh(i), row j with columns ncl..nch(i)(j); nrh tested.
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const imatrix& nch);
  // Slice i: rows nrl(i)..nrh(i), row j with columns ncl..nch(i)(j); nrl and
  // nrh tested.
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, const imatrix& nch);
  // Slice i: rows nrl(i)..nrh(i), row j with columns ncl(i)(j)..nch(i)(j);
  // nrl and nrh tested.
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, const imatrix& ncl,
                const imatrix& nch);
  // Slice i: rows nrl[i]..nrh[i] without columns, d[i] being the
  // descriptor one level down; nothing is tested.
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh);
  // sh < sl gives the unallocated array. Otherwise nrl and nrh must agree
  // with sl..sh (else status 1); slice i then has rows nrl[i]..nrh[i] and is
  // given ncl[i] and nch[i] for its columns.
  void allocate(const ad_integer& sl, const ad_integer& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch);
  // m's slice range, slice i shaped like m's slice i; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d3_array& m);
  void allocate(const class dvar3_array& m);  // shaped like m, values not copied (in dvar3_array.cpp)

  // Another holder of other's slices, overwriting this one without release.
  void shallow_copy(const d3_array& other) { share(other); }
  // A view of slices lo..hi (inside this array's range): a new slice array
  // whose slices share this array's rows, so writes show through.
  d3_array sub(int lo, int hi) const;

  // Slice ranges must be equal (else status 21); then slice i is assigned
  // from other's slice i, unless both hold one slice array.
  d3_array& operator=(const d3_array& other);
  // Every element becomes x.
  d3_array& operator=(double x);
  // Every element becomes 0; an unallocated array is left alone.
  void initialize();

  // Division in place: every element divided by d, each slice through the
  // next lower dimension's division (in arith/higher_array_arithmetic.cpp).
  void operator/=(double d);

  // Uniform and normal fills, slice by slice, each slice as a matrix fill.
  void fill_randu(const random_number_generator& g);
  void fill_randn(const random_number_generator& g);
  // Seeded fills (special/seeded_fills.cpp): slice i and row j (both counted
  // from 0) draw through a copy of seed + 2i + 2j; the forms without _ni
  // reset the shared generator when they end.
  void fill_randu(long& seed);
  void fill_randn(long& seed);
  void fill_randu_ni(long& seed);
  void fill_randn_ni(long& seed);
  // Cauchy deviates slice by slice (special/random_fills.cpp).
  void fill_randcau(const random_number_generator& g);

  // base, base + offset, ... in slice, row, column order; returns the value
  // the next element would have had.
  double fill_seqadd(double base, double offset);

  // The slice range pushed on the derivative-information stack, first slice
  // index then last (defined with the matrix saves, recording/save_restore_matrices.cpp).
  void save_d3_array_position() const;
  // Every slice, lowest first: each row's values and position, then the
  // slice's matrix position.
  void save_d3_array_value() const;

  // In the safe build operator[] and the non-const operator()(i) test the
  // slice index (too low 21, too high 22), the two- and three-index forms
  // test it with status 1 and then use the slice's tested access. The const
  // operator()(i) and elem test nothing in either build.
  dmatrix& operator[](int i) { return checked_slice(i); }
  const dmatrix& operator[](int i) const { return checked_slice(i); }
  dmatrix& operator()(int i) { return checked_slice(i); }
  const dmatrix& operator()(int i) const { return t[i]; }
  dvector& operator()(int i, int j) { return slice_of_element(i)(j); }
  const dvector& operator()(int i, int j) const { return slice_of_element(i)(j); }
  double& operator()(int i, int j, int k) { return slice_of_element(i)(j, k); }
  const double& operator()(int i, int j, int k) const { return slice_of_element(i)(j, k); }


 private:

  dmatrix& checked_slice(int i) const {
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
  dmatrix& slice_of_element(int i) const {
#ifdef MORVIL_SAFE_BUILD
    if (i < indexmin())
      report_slice_index("array bound exceeded -- slice index too low in d3_array::operator(int,int)");
    if (i > indexmax())
      report_slice_index("array bound exceeded -- slice index too high in d3_array::operator(int,int)");
#endif
    return t[i];
  }
  // The text, no newline, and status 1.
  [[gnu::cold, gnu::noinline]] static void report_slice_index(const char* text);
};
