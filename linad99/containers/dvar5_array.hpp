// The 5-dimensional array of differentiable variables: elements
// index_min..index_max, each a dvar4_array allocated with its own bounds.
// Copies and sub-range views share the element array through a pooled
// vector_shape; the last holder frees it. It is the element type of
// dvar6_array. No accessor tests its indices, in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d5_array.hpp"
#include "containers/dvar4_array.hpp"
#include "containers/nested_array.hpp"

class index_type;

class dvar5_array : public nested_array<dvar4_array> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. No form has an empty-range test: hi = lo - 1
  // gives an allocated array without elements.
  dvar5_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  dvar5_array(const dvar5_array& other) : nested_array() { share(other); }
  dvar5_array(int hhsl, int hhsu) { allocate(hhsl, hhsu); }
  dvar5_array(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch) {
    allocate(hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  dvar5_array(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl, const index_type& hsu,
              const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
              const index_type& ncl, const index_type& nch) {
    allocate(hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  // Shaped like m, then element l takes m's element l, recorded as constants.
  dvar5_array(const d5_array& m);

  using nested_array::allocate;
  // Every element an empty dvar4_array.
  void allocate(int hhsl, int hhsu);
  // Every element rectangular over the remaining bounds.
  void allocate(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Element l: dvar4_array::allocate with the integers of hsl[l] and hsu[l]
  // and the other descriptors at slot l.
  void allocate(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d5_array& m);
  void allocate(const dvar5_array& m);

  // A view of elements lo..hi (inside this array's range): a new element
  // array whose elements share this array's elements' storage, so writes
  // show through. hi < lo gives an unallocated view.
  dvar5_array sub(int lo, int hi) const;

  // First-index ranges must be equal (else status 1; an unallocated array
  // matches only another one); then element l is assigned from m's element
  // l, recorded as the lower dimensions record.
  dvar5_array& operator=(const dvar5_array& m);
  dvar5_array& operator=(const d5_array& m);

  // In-place division: every element divided by the scalar through the
  // dvar4_array division, which records; nothing is returned (in
  // arith/dvar_higher_array_arithmetic.cpp).
  void operator/=(const double& d);
  void operator/=(const prevariable& x);
};
