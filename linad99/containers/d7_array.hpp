// The 7-dimensional array of doubles: elements index_min..index_max, each a
// d6_array allocated with its own bounds. Copies share the element array
// through a pooled vector_shape; the last holder frees it. Its copy
// constructor takes a non-const reference. No accessor tests its indices.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d6_array.hpp"
#include "containers/nested_array.hpp"

class index_type;

class d7_array : public nested_array<d6_array> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. No form has an empty-range test: hi = lo - 1
  // gives an allocated array without elements.
  d7_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  d7_array(d7_array& other) : nested_array() { share(other); }
  d7_array(int l7, int u7, int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl,
           int nrh, int ncl, int nch) {
    allocate(l7, u7, l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  d7_array(const ad_integer& l7, const ad_integer& u7, const index_type& l6, const index_type& u6,
           const index_type& hhsl, const index_type& hhsu, const index_type& hsl, const index_type& hsu,
           const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
           const index_type& ncl, const index_type& nch) {
    allocate(l7, u7, l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }

  using nested_array::allocate;
  // Every element an empty d6_array.
  void allocate(int l7, int u7);
  // Every element rectangular over the remaining bounds.
  void allocate(int l7, int u7, int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh,
                int nrl, int nrh, int ncl, int nch);
  // Element l: d6_array::allocate with the integers of l6[l] and u6[l] and
  // the other descriptors at slot l.
  void allocate(const ad_integer& l7, const ad_integer& u7, const index_type& l6, const index_type& u6,
                const index_type& hhsl, const index_type& hhsu, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d7_array& m);

  // First-index ranges must be equal (else status 1); then element l is
  // assigned from m's element l.
  d7_array& operator=(const d7_array& m);

  // Division in place: every element divided by d, each slice through the
  // next lower dimension's division (in arith/higher_array_arithmetic.cpp).
  void operator/=(double d);
};
