// The allocation forms of vectors and two-dimensional matrices, constant and
// variable, that take index descriptors. A matrix form tests each descriptor
// that has bounds of its own against the row range before anything is
// allocated, then gives row k the integers of the descriptors one level down
// at slot k; the temporaries of a row are gone before the next row is made.
#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/index_type.hpp"
#include "containers/ivector.hpp"

dvector::dvector(ad_integer lb, const index_type& ub) { allocate(lb, ub); }

void dvector::allocate(ad_integer lb, const index_type& ub) { allocate(int(lb), ub.integer()); }

ivector::ivector(ad_integer lb, const index_type& ub) { allocate(lb, ub); }

void ivector::allocate(ad_integer lb, const index_type& ub) { allocate(int(lb), ub.integer()); }

void dvar_vector::allocate(const ad_integer& ncl, const ad_integer& nch) { allocate(int(ncl), int(nch)); }

dmatrix::dmatrix(ad_integer nrl, ad_integer nrh, const index_type& ncl, const index_type& nch) {
  allocate(nrl, nrh, ncl, nch);
}

void dmatrix::allocate(ad_integer nrl, ad_integer nrh) { allocate(int(nrl), int(nrh)); }

void dmatrix::allocate(ad_integer nrl, ad_integer nrh, const index_type& ncl, const index_type& nch) {
  const int lo = nrl;
  const int hi = nrh;
  // An empty row range is settled before the descriptors are looked at.
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_ragged(
      lo, hi, !index_bounds_disagree(ncl, lo, hi) && !index_bounds_disagree(nch, lo, hi),
      "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,"
      "_CONST ivector& nch)\n",
      false, " Error allocating memory in dmatrix contructor\n", [&](int k) { return ncl[k].integer(); },
      [&](int k) { return nch[k].integer(); });
}

void imatrix::allocate(ad_integer nrl, ad_integer nrh, const index_type& ncl, const index_type& nch) {
  const int lo = nrl;
  const int hi = nrh;
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_ragged(
      lo, hi, !index_bounds_disagree(ncl, lo, hi) && !index_bounds_disagree(nch, lo, hi),
      "Incompatible array bounds in imatrix(int nrl,int nrh,BOR_CONST ivector& ncl,"
      "BOR_CONST ivector& nch)\n",
      false, " Error allocating memory in imatrix contructor\n", [&](int k) { return ncl[k].integer(); },
      [&](int k) { return nch[k].integer(); });
}

dvar_matrix::dvar_matrix(const ad_integer& nrl, const ad_integer& nrh, const index_type& ncl,
                         const index_type& nch) {
  allocate(nrl, nrh, ncl, nch);
#ifdef MORVIL_SAFE_BUILD
  initialize();
#endif
}

void dvar_matrix::allocate(ad_integer nrl, ad_integer nrh) { allocate(int(nrl), int(nrh)); }

void dvar_matrix::allocate(const ad_integer& nrl, const ad_integer& nrh, const index_type& ncl,
                           const index_type& nch) {
  const int lo = nrl;
  const int hi = nrh;
  if (hi < lo) {
    allocate();
    return;
  }
  allocate_ragged(
      lo, hi, !index_bounds_disagree(ncl, lo, hi) && !index_bounds_disagree(nch, lo, hi),
      "Incompatible array bounds in dvar_matrix(int nrl,int nrh,_CONST ivector& ncl,"
      "_CONST ivector& nch)\n",
      false, " Error allocating memory in dvar_matrix contructor\n", [&](int k) { return ncl[k].integer(); },
      [&](int k) { return nch[k].integer(); });
}
