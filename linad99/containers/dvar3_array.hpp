// The 3-dimensional array of differentiable variables: slices
// slice_min..slice_max, each a dvar_matrix with its own rows, each row with
// its own columns, so one call can build a ragged array. The values live in
// the rows' blocks of the array memory block; the array owns only its slice
// array, shared between copies through a three_array_shape (the last holder
// frees it). It is the element type of dvar4_array and the operand of the
// higher-array arithmetic.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d3_array.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/ivector.hpp"
#include "containers/slice_array.hpp"
#include "containers/three_array_shape.hpp"

class index_type;

class dvar3_array : public matrix_slices<dvar_matrix> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before.
  dvar3_array() {}
  // Another holder of other's slices; a copy of an empty array is empty.
  dvar3_array(const dvar3_array& other) : matrix_slices() { share(other); }
  dvar3_array(int sl, int sh) { allocate(sl, sh); }
  // sh < sl gives the unallocated array; otherwise the allocate overload
  // with the same arguments.
  dvar3_array(int sl, int sh, int nrl, int nrh, int ncl, int nch);
  dvar3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch);
  dvar3_array(int sl, int sh, int nrl, const ivector& nrh, int ncl, const ivector& nch);
  dvar3_array(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch);
  dvar3_array(int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl, const ivector& nch);
  // The descriptor allocation; in the safe build every element is then set
  // to 0 by the recorded initialize(), in the optimised build nothing is set.
  dvar3_array(ad_integer sl, ad_integer sh, const index_type& nrl, const index_type& nrh,
              const index_type& ncl, const index_type& nch);
  // Shaped like m, then slice i takes m's slice i by the recorded
  // assignment from a constant matrix.
  dvar3_array(const d3_array& m);

  // Where a comment says "empty test", sh < sl makes the array unallocated
  // and nothing else happens; the other forms need sh >= sl - 1 (sh = sl - 1
  // gives an allocated array without slices). Where it says "tested", those
  // index vectors must run over exactly sl..sh (else status 1, before
  // anything is allocated). v(i) is element i of v, d[i] the descriptor d
  // one level down at slot i.
  using slice_array::allocate;
  // Every slice an empty matrix; empty test.
  void allocate(int sl, int sh);
  void allocate(ad_integer sl, ad_integer sh);
  // Every slice rows nrl..nrh without columns; empty test.
  void allocate(int sl, int sh, int nrl, int nrh);
  // Empty test.
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Slice i: rows nrl..nrh(i), columns ncl..nch.
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, int nch);
  // Slice i: rows nrl..nrh(i), columns ncl..nch(i); empty test.
  void allocate(int sl, int sh, int nrl, const ivector& nrh, int ncl, const ivector& nch);
  // Slice i: rows nrl(i)..nrh(i), columns ncl(i)..nch(i); empty test.
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, const ivector& ncl,
                const ivector& nch);
  // Slice i: rows nrl..nrh, columns ncl(i)..nch; empty test.
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, int nch);
  // Slice i: rows nrl(i)..nrh, columns ncl..nch; empty test, nrl tested.
  void allocate(int sl, int sh, const ivector& nrl, int nrh, int ncl, int nch);
  // Slice i: rows nrl(i)..nrh(i), columns ncl..nch; nrl and nrh tested.
  void allocate(int sl, int sh, const ivector& nrl, const ivector& nrh, int ncl, int nch);
  // Slice i: rows nrl..nrh, columns ncl..nch(i); empty test, nch tested.
  void allocate(int sl, int sh, int nrl, int nrh, int ncl, const ivector& nch);
  // Slice i: rows nrl..nrh, columns ncl(i)..nch(i); empty test, ncl and
  // nch tested.
  void allocate(int sl, int sh, int nrl, int nrh, const ivector& ncl, const ivector& nch);
  // Slice i: rows nrl[i]..nrh[i] without columns; empty test.
  void allocate(int sl, int sh, const index_type& nrl, const index_type& nrh);
  // As above, and a descriptor with bounds of its own must span sl..sh:
  // otherwise the diagnostic lines and the message, status 1.
  void allocate(ad_integer sl, ad_integer sh, const index_type& nrl, const index_type& nrh);
  // Slice i: rows nrl[i]..nrh[i], row k of it columns ncl[i][k]..nch[i][k];
  // empty test, then the descriptor test of nrl and nrh as above.
  void allocate(ad_integer sl, ad_integer sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch);
  // m's slice range, slice i shaped like m's slice i; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d3_array& m);
  void allocate(const dvar3_array& m);

  // Another holder of other's slices, overwriting this one without release.
  void shallow_copy(const dvar3_array& other) { share(other); }
  // A view of slices lo..hi (inside this array's range): a new slice array
  // whose slices share this array's rows, so writes show through.
  dvar3_array sub(int lo, int hi) const;

  // Slice ranges must be equal (else status 21; an unallocated array
  // matches only another one). Slice i is then assigned from other's slice
  // i, each row copy recorded as one entry; two holders of one slice array
  // copy and record nothing.
  dvar3_array& operator=(const dvar3_array& other);
  // The same range test; slice i takes m's slice i, recorded as constants.
  dvar3_array& operator=(const d3_array& m);
  // Every element becomes x, recorded; an unallocated array is left alone.
  dvar3_array& operator=(double x);
  // Every element becomes 0, recorded; an unallocated array is left alone.
  void initialize();

  // In-place division: every element divided by the scalar, slice by slice
  // through the recorded dvar_matrix division; nothing is returned (in
  // arith/dvar_higher_array_arithmetic.cpp).
  void operator/=(double d);
  void operator/=(const prevariable& x);

  // The seeded fills of d3_array (special/seeded_variable_fills.cpp), each
  // element set by the recorded assignment from a double.
  void fill_randu(long& seed);
  void fill_randn(long& seed);
  void fill_randu_ni(long& seed);
  void fill_randn_ni(long& seed);

  // In the safe build operator[] and the non-const operator()(i) test the
  // slice index (too low 21, too high 22), the non-const operator()(i) and
  // operator()(i, j, k) first refuse an unallocated array (21), and the two-
  // and three-index forms test the slice index with status 1 before the
  // slice's own tested access (their const forms then reach the row and the
  // cell without a test). The const operator()(i) and elem test nothing.
  dvar_matrix& operator[](int i) { return checked_slice(i); }
  const dvar_matrix& operator[](int i) const { return checked_slice(i); }
  dvar_matrix& operator()(int i) {
#ifdef MORVIL_SAFE_BUILD
    if (!shape) report_unallocated();
#endif
    return checked_slice(i);
  }
  const dvar_matrix& operator()(int i) const { return t[i]; }
  dvar_vector& operator()(int i, int j) {
    check_slice(i, too_low_2, too_high_2);
    return t[i](j);
  }
  const dvar_vector& operator()(int i, int j) const {
    check_slice(i, too_low_2, too_high_2);
    return t[i].elem(j);
  }
  prevariable operator()(int i, int j, int k) {
#ifdef MORVIL_SAFE_BUILD
    if (!shape) report_unallocated();
#endif
    check_slice(i, too_low_3, too_high_3);
    return t[i](j, k);
  }
  prevariable operator()(int i, int j, int k) const {
    check_slice(i, too_low_3, too_high_3);
    return t[i].elem(j, k);
  }
  using slice_array::elem;
  prevariable elem(int i, int j, int k) const { return t[i].elem(j, k); }


 private:
  static constexpr const char* too_low_2 =
      "array bound exceeded -- slice index too low in dvar3_array::operator(int,int)";
  static constexpr const char* too_high_2 =
      "array bound exceeded -- slice index too high in dvar3_array::operator(int,int)";
  static constexpr const char* too_low_3 =
      "array bound exceeded -- slice index too low in dvar3_array::operator(int,int,int)";
  static constexpr const char* too_high_3 =
      "array bound exceeded -- slice index too high in dvar3_array::operator(int,int,int)";


  dvar_matrix& checked_slice(int i) const {
    check_matrix_index(i, indexmin(), indexmax(),
                       "matrix bound exceeded -- row index too low in dvar3_array::operator[]",
                       "matrix bound exceeded -- row index too high in dvar3_array::operator[]", "value was");
    return t[i];
  }
  void check_slice(int i, const char* too_low, const char* too_high) const {
#ifdef MORVIL_SAFE_BUILD
    if (i < indexmin()) report_slice_index(too_low, " mimumum bound is ", indexmin(), i);
    if (i > indexmax()) report_slice_index(too_high, " maximum bound is ", indexmax(), i);
#else
    (void)i, (void)too_low, (void)too_high;
#endif
  }
  // "trying to access an unallocated object", status 21.
  [[gnu::cold, gnu::noinline]] static void report_unallocated();
  // The text, a newline, the bound's label and value, "  you have " and
  // the index, a newline; status 1.
  [[gnu::cold, gnu::noinline]] static void report_slice_index(const char* text, const char* label, int bound,
                                                              int i);
};
