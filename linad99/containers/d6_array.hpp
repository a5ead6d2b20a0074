// The 6-dimensional array of doubles: elements index_min..index_max, each a
// d5_array allocated with its own bounds. Copies share the element array
// through a pooled vector_shape; the last holder frees it. It is the element
// type of d7_array. No accessor tests its indices, in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d5_array.hpp"
#include "containers/nested_array.hpp"

class index_type;

class d6_array : public nested_array<d5_array> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. No form has an empty-range test: hi = lo - 1
  // gives an allocated array without elements.
  d6_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  d6_array(const d6_array& other) : nested_array() { share(other); }
  d6_array(int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
           int nch) {
    allocate(l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  d6_array(const ad_integer& l6, const ad_integer& u6, const index_type& hhsl, const index_type& hhsu,
           const index_type& hsl, const index_type& hsu, const index_type& sl, const index_type& sh,
           const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch) {
    allocate(l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }

  using nested_array::allocate;
  // Every element rectangular over the remaining bounds.
  void allocate(int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh,
                int ncl, int nch);
  // Element l: d5_array::allocate with the integers of hhsl[l] and hhsu[l]
  // and the other descriptors at slot l.
  void allocate(const ad_integer& l6, const ad_integer& u6, const index_type& hhsl, const index_type& hhsu,
                const index_type& hsl, const index_type& hsu, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d6_array& m);

  // First-index ranges must be equal (else status 1); then element l is
  // assigned from m's element l.
  d6_array& operator=(const d6_array& m);

  // Division in place: every element divided by d, each slice through the
  // next lower dimension's division (in arith/higher_array_arithmetic.cpp).
  void operator/=(double d);
};
