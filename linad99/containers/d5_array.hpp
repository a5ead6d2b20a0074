// The 5-dimensional array of doubles: elements index_min..index_max, each a
// d4_array allocated with its own bounds. Copies share the element array
// through a pooled vector_shape; the last holder frees it. It is the element
// type of d6_array. No accessor tests its indices, in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d4_array.hpp"
#include "containers/nested_array.hpp"

class index_type;

class d5_array : public nested_array<d4_array> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. No form has an empty-range test: hi = lo - 1
  // gives an allocated array without elements.
  d5_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  d5_array(const d5_array& other) : nested_array() { share(other); }
  d5_array(int hhsl, int hhsu) { allocate(hhsl, hhsu); }
  d5_array(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch) {
    allocate(hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  d5_array(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl, const index_type& hsu,
           const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
           const index_type& ncl, const index_type& nch) {
    allocate(hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }

  using nested_array::allocate;
  // Every element an empty d4_array.
  void allocate(int hhsl, int hhsu);
  // Every element rectangular over the remaining bounds.
  void allocate(int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl, int nch);
  // Element l: d4_array::allocate with the integers of hsl[l] and hsu[l] and
  // the other descriptors at slot l.
  void allocate(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d5_array& m);

  // First-index ranges must be equal (else status 1); then element l is
  // assigned from m's element l.
  d5_array& operator=(const d5_array& m);

  // Division in place: every element divided by d, each slice through the
  // next lower dimension's division (in arith/higher_array_arithmetic.cpp).
  void operator/=(double d);
};
