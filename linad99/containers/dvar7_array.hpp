// The 7-dimensional array of differentiable variables: elements
// index_min..index_max, each a dvar6_array allocated with its own bounds.
// Copies share the element array through a pooled vector_shape; the last
// holder frees it. Its copy constructor and its constructor from constants
// take non-const references. No accessor tests its indices, in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d7_array.hpp"
#include "containers/dvar6_array.hpp"
#include "containers/nested_array.hpp"

class index_type;

class dvar7_array : public nested_array<dvar6_array> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. No form has an empty-range test: hi = lo - 1
  // gives an allocated array without elements.
  dvar7_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  dvar7_array(dvar7_array& other) : nested_array() { share(other); }
  dvar7_array(int l7, int u7, int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl,
              int nrh, int ncl, int nch) {
    allocate(l7, u7, l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  dvar7_array(const ad_integer& l7, const ad_integer& u7, const index_type& l6, const index_type& u6,
              const index_type& hhsl, const index_type& hhsu, const index_type& hsl, const index_type& hsu,
              const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
              const index_type& ncl, const index_type& nch) {
    allocate(l7, u7, l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  // Shaped like m, then element l takes m's element l, recorded as constants.
  dvar7_array(d7_array& m);

  using nested_array::allocate;
  // Every element an empty dvar6_array.
  void allocate(int l7, int u7);
  // Every element rectangular over the remaining bounds.
  void allocate(int l7, int u7, int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl,
                int nrh, int ncl, int nch);
  // Element l: dvar6_array::allocate with the integers of l6[l] and u6[l]
  // and the other descriptors at slot l.
  void allocate(const ad_integer& l7, const ad_integer& u7, const index_type& l6, const index_type& u6,
                const index_type& hhsl, const index_type& hhsu, const index_type& hsl, const index_type& hsu,
                const index_type& sl, const index_type& sh, const index_type& nrl, const index_type& nrh,
                const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d7_array& m);
  void allocate(const dvar7_array& m);

  // First-index ranges must be equal (else status 1; an unallocated array
  // matches only another one); then element l is assigned from m's element
  // l, recorded as the lower dimensions record.
  dvar7_array& operator=(const dvar7_array& m);
  dvar7_array& operator=(const d7_array& m);

  // In-place division: every element divided by the scalar through the
  // dvar6_array division, which records; nothing is returned (in
  // arith/dvar_higher_array_arithmetic.cpp).
  void operator/=(const double& d);
  void operator/=(const prevariable& x);
};
