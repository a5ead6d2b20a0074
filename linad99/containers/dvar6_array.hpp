// The 6-dimensional array of differentiable variables: elements
// index_min..index_max, each a dvar5_array allocated with its own bounds.
// Copies share the element array through a pooled vector_shape; the last
// holder frees it. It is the element type of dvar7_array. No accessor tests
// its indices, in either build.
#pragma once

#include "containers/ad_integer.hpp"
#include "containers/d6_array.hpp"
#include "containers/dvar5_array.hpp"
#include "containers/nested_array.hpp"

class index_type;

class dvar6_array : public nested_array<dvar5_array> {
 public:
  // Allocating members build into an empty array; they never release what
  // the array held before. No form has an empty-range test: hi = lo - 1
  // gives an allocated array without elements.
  dvar6_array() {}
  // Another holder of other's elements; a copy of an empty array is empty.
  dvar6_array(const dvar6_array& other) : nested_array() { share(other); }
  dvar6_array(int l6, int u6) { allocate(l6, u6); }
  dvar6_array(int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh, int ncl,
              int nch) {
    allocate(l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  dvar6_array(const ad_integer& l6, const ad_integer& u6, const index_type& hhsl, const index_type& hhsu,
              const index_type& hsl, const index_type& hsu, const index_type& sl, const index_type& sh,
              const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch) {
    allocate(l6, u6, hhsl, hhsu, hsl, hsu, sl, sh, nrl, nrh, ncl, nch);
  }
  // Shaped like m, then element l takes m's element l, recorded as constants.
  dvar6_array(const d6_array& m);

  using nested_array::allocate;
  // Every element an empty dvar5_array.
  void allocate(int l6, int u6);
  // Every element rectangular over the remaining bounds.
  void allocate(int l6, int u6, int hhsl, int hhsu, int hsl, int hsu, int sl, int sh, int nrl, int nrh,
                int ncl, int nch);
  // Element l: dvar5_array::allocate with the integers of hhsl[l] and
  // hhsu[l] and the other descriptors at slot l.
  void allocate(const ad_integer& l6, const ad_integer& u6, const index_type& hhsl, const index_type& hhsu,
                const index_type& hsl, const index_type& hsu, const index_type& sl, const index_type& sh,
                const index_type& nrl, const index_type& nrh, const index_type& ncl, const index_type& nch);
  // m's range, element l shaped like m's element l; values are not copied.
  // An unallocated model gives an unallocated array.
  void allocate(const d6_array& m);
  void allocate(const dvar6_array& m);

  // First-index ranges must be equal (else status 1; an unallocated array
  // matches only another one); then element l is assigned from m's element
  // l, recorded as the lower dimensions record.
  dvar6_array& operator=(const dvar6_array& m);
  dvar6_array& operator=(const d6_array& m);

  // In-place division: every element divided by the scalar through the
  // dvar5_array division, which records; nothing is returned (in
  // arith/dvar_higher_array_arithmetic.cpp).
  void operator/=(const double& d);
  void operator/=(const prevariable& x);
};
