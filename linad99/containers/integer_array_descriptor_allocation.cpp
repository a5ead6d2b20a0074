// The allocation forms of the integer 3- to 5-dimensional arrays that take
// index descriptors. The 3-dimensional form tests its four descriptors
// against the slice range and prints what it compared when one disagrees;
// the 4- and 5-dimensional forms hand each element the descriptors one level
// down and leave the test to the level below.
#include <iostream>

#include "containers/i3_array.hpp"
#include "containers/i4_array.hpp"
#include "containers/i5_array.hpp"
#include "containers/index_type.hpp"

namespace {

// The diagnostics of a descriptor that disagrees with sl..sh: what each of
// the four reports on standard output, the message on standard error, then
// each one's bounds beside the range it had to match; status 1.
[[gnu::cold, gnu::noinline]] void report_i3_descriptor_bounds(int sl, int sh, const index_type* (&d)[4]) {
  for (const index_type* x : d)
    std::cout << x->isinteger() << '\n' << x->indexmin() << '\n' << x->indexmax() << '\n';
  std::cout << std::flush;
  std::cerr << "Incompatible array bounds in i3_array(int nrl,int nrh,_CONST index_type& nrl,"
               "_CONST index_type& nrh,_CONST index_type& ncl,_CONST index_type& nch)\n"
            << std::flush;
  for (const index_type* x : d)
    std::cout << sl << ' ' << x->indexmin() << '\n' << sh << ' ' << x->indexmax() << '\n';
  std::cout << std::flush;
  ad_exit(1);
}

}  // namespace

i3_array::i3_array(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                   const index_type& nch) {
  allocate(sl, sh, nrl, nrh, ncl, nch);
}

void i3_array::allocate(int sl, int sh, const index_type& nrl, const index_type& nrh, const index_type& ncl,
                        const index_type& nch) {
  if (sh < sl) {
    allocate();
    return;
  }
  const index_type* d[4] = {&nrl, &nrh, &ncl, &nch};
  for (const index_type* x : d) {
    if (index_bounds_disagree(*x, sl, sh)) {
      report_i3_descriptor_bounds(sl, sh, d);
      allocate();
      return;
    }
  }
  allocate_each(sl, sh, " Error allocating memory in i3_array contructor\n", [&](imatrix& slice, int k) {
    slice.allocate(nrl[k].integer(), nrh[k].integer(), ncl[k], nch[k]);
  });
}

i4_array::i4_array(int lo, int hi, int sl, const ivector& sh, int nrl, const imatrix& nrh, int ncl,
                   const i3_array& nch) {
  allocate(ad_integer(lo), ad_integer(hi), index_type(sl), index_type(sh), index_type(nrl), index_type(nrh),
           index_type(ncl), index_type(nch));
}

void i4_array::allocate(const ad_integer& lo, const ad_integer& hi, const index_type& sl,
                        const index_type& sh, const index_type& nrl, const index_type& nrh,
                        const index_type& ncl, const index_type& nch) {
  if (int(hi) < int(lo)) {
    allocate();
    return;
  }
  allocate_each(lo, hi, " Error allocating memory in i4_array contructor\n", [&](i3_array& e, int l) {
    e.allocate(sl[l].integer(), sh[l].integer(), nrl[l], nrh[l], ncl[l], nch[l]);
  });
}

void i5_array::allocate(const ad_integer& hhsl, const ad_integer& hhsu, const index_type& hsl,
                        const index_type& hsu, const index_type& sl, const index_type& sh,
                        const index_type& nrl, const index_type& nrh, const index_type& ncl,
                        const index_type& nch) {
  if (int(hhsu) < int(hhsl)) {
    allocate();
    return;
  }
  allocate_each(hhsl, hhsu, " Error allocating memory in i5_array contructor\n", [&](i4_array& e, int l) {
    e.allocate(ad_integer(hsl[l]), ad_integer(hsu[l]), sl[l], sh[l], nrl[l], nrh[l], ncl[l], nch[l]);
  });
}
