// Allocation, sharing and assignment of the constant long matrix. Its record
// is made before the rows and holds every bound the matrix reports; the rows
// are lvectors, allocated whatever their range. Assignment from an lmatrix or
// an imatrix compares the recorded bounds and ends with status 21 on a mismatch.
#include "containers/lmatrix.hpp"

#include <new>

#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in lmatrix contructor\n";
}  // namespace

template <class Lower, class Upper>
void lmatrix::build(int nrl, int nrh, int cl, int ch, Lower lower, Upper upper) {
  shape = new (std::nothrow) mat_shape(nrl, nrh, cl, ch);
  if (!shape) {
    ad_fatal(allocation_failure, 21);
    allocate();
    return;
  }
  // A negative row count (nrh < nrl - 1) cannot be had either.
  lvector* rows = new_row_array<lvector>(static_cast<long long>(nrh) - nrl + 1, allocation_failure);
  if (!rows) {
    delete shape;
    allocate();
    return;
  }
  m = rows - nrl;
  for (int i = nrl; i <= nrh; ++i) m[i].allocate(lower(i), upper(i));
}

void lmatrix::allocate(int nrl, int nrh, int ncl, int nch) {
  build(nrl, nrh, ncl, nch, [=](int) { return ncl; }, [=](int) { return nch; });
}

void lmatrix::allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch) {
  // The bounds are compared before the first row's columns are read, so a
  // vector that lacks row nrl is reported rather than read outside its range.
  if (ivector_check(ncl, nrl, nrh) || ivector_check(nch, nrl, nrh)) {
    ad_fatal("Incompatible array bounds in lmatrix::allocate(int nrl,int nrh,_CONST ivector& ncl,"
             "_CONST ivector& nch)\n",
             1);
    return;
  }
  const bool has_rows = nrh >= nrl;
  build(nrl, nrh, has_rows ? ncl(nrl) : 1, has_rows ? nch(nrl) : 0, [&](int i) { return ncl(i); },
        [&](int i) { return nch(i); });
}

void lmatrix::allocate(int nrl, int nrh, int ncl, const ivector& nch) {
  if (ivector_check(nch, nrl, nrh)) {
    ad_fatal("Incompatible array bounds in lmatrix::allocate(int nrl,int nrh,int ncl,_CONST ivector& nch)\n",
             1);
    return;
  }
  build(nrl, nrh, ncl, nrh >= nrl ? nch(nrl) : ncl - 1, [=](int) { return ncl; },
        [&](int i) { return nch(i); });
}

void lmatrix::allocate(const lmatrix& x) {
  // An unallocated source has no bounds to copy: the result is unallocated.
  if (!x.shape) {
    allocate();
    return;
  }
  const mat_shape& s = *x.shape;
  build(s.row_min, s.row_max, s.col_min, s.col_max, [&](int i) { return x.m[i].indexmin(); },
        [&](int i) { return x.m[i].indexmax(); });
}

void lmatrix::shallow_copy(const lmatrix& x) {
  m = x.m;
  shape = x.shape;
  if (shape) shape->incr_ncopies();
}

lmatrix& lmatrix::operator=(const lmatrix& x) {
  if (!shape) {
    shallow_copy(x);
    return *this;
  }
  if (!x.shape || shape->row_min != x.shape->row_min || shape->row_max != x.shape->row_max ||
      shape->col_min != x.shape->col_min || shape->col_max != x.shape->col_max) {
    ad_fatal(" Incompatible array bounds in lmatrix& operator = (_CONST lmatrix&)\n", 21);
    return *this;
  }
  if (m == x.m) return *this;
  for (int i = shape->row_min; i <= shape->row_max; ++i) m[i] = x.m[i];
  return *this;
}

lmatrix& lmatrix::operator=(const imatrix& x) {
  // Without rows x has no first row: it matches only a matrix without rows
  // over the same range. An unallocated target has no bounds and never matches.
  const bool x_has_rows = x.get_shape() && x.rowmax() >= x.rowmin();
  bool match = shape && shape->row_min == x.rowmin() && shape->row_max == x.rowmax();
  if (match && x_has_rows) match = shape->col_min == x.colmin() && shape->col_max == x.colmax();
  if (match && !x_has_rows) match = shape->row_max < shape->row_min;
  if (!match) {
    ad_fatal(" Incompatible array bounds in lmatrix& operator = (_CONST imatrix&)\n", 21);
    return *this;
  }
  for (int i = shape->row_min; i <= shape->row_max; ++i) m[i] = lvector(x.elem(i));
  return *this;
}

void lmatrix::initialize() {
  if (!shape) return;
  for (int i = shape->row_min; i <= shape->row_max; ++i) (*this)(i).initialize();
}
