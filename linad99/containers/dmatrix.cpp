// Allocation, sharing, assignment, shifts and fills of the constant double
// matrix. Ragged allocations test their index vectors before anything is
// allocated; assignment between allocated matrices compares the row ranges
// and the first rows' columns (status 21), then assigns row by row, where a
// row of other bounds ends the run through the vector's own test (status 1).
#include "containers/dmatrix.hpp"

#include <iostream>

#include "containers/ivector.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in dmatrix contructor\n";
}  // namespace

void dmatrix::allocate(int nrl, int nrh) {
  if (nrh < nrl) {
    allocate();
    return;
  }
  allocate_row_array(nrl, nrh, allocation_failure);
}

void dmatrix::allocate(int nrl, int nrh, int ncl, int nch) {
  allocate_ragged(nrl, nrh, true, "", false, allocation_failure, [=](int) { return ncl; },
                  [=](int) { return nch; });
}

void dmatrix::allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch) {
  allocate_ragged(nrl, nrh, !ivector_check(ncl, nrl, nrh) && !ivector_check(nch, nrl, nrh),
                  "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,"
                  "_CONST ivector& nch)\n",
                  false, allocation_failure, [&](int i) { return ncl(i); },
                  [&](int i) { return nch(i); });
}

void dmatrix::allocate(int nrl, int nrh, int ncl, const ivector& nch) {
  allocate_ragged(nrl, nrh, !ivector_check(nch, nrl, nrh),
                  "Incompatible array bounds in dmatrix(int nrl,int nrh,int ncl,_CONST ivector& nch)\n",
                  false, allocation_failure, [=](int) { return ncl; }, [&](int i) { return nch(i); });
}

void dmatrix::allocate(int nrl, int nrh, const ivector& ncl, int nch) {
  allocate_ragged(nrl, nrh, !ivector_check(ncl, nrl, nrh),
                  "Incompatible array bounds in dmatrix(int nrl,int nrh,_CONST ivector& ncl,int nch)\n",
                  false, allocation_failure, [&](int i) { return ncl(i); }, [=](int) { return nch; });
}

void dmatrix::allocate(const dmatrix& x) { allocate_like(x, allocation_failure); }

void dmatrix::shallow_copy(const dmatrix& x) {
  share(x);
#ifdef MORVIL_SAFE_BUILD
  if (!shape) std::cerr << "Making a copy of an unallocated dmatrix\n";
#endif
}

// One named result on every path, so that returning it never runs the copy
// constructor on an unallocated matrix.
dmatrix dmatrix::sub(int lb, int ub) const {
  dmatrix result;
  if (!shape) {
    result.shallow_copy(*this);
    return result;
  }
  result.allocate(lb, ub);
  if (!result.shape) return result;
  for (int i = lb; i <= ub; ++i) result.m[i].shallow_copy((*this)[i]);
  return result;
}

dmatrix& dmatrix::operator=(const dmatrix& x) {
  if (!shape) {
    share(x);
    return *this;
  }
  // A matrix without rows has no first row to compare: it matches only
  // another one without rows over the same range.
  bool match = index_min == x.index_min && index_max == x.index_max && has_rows() == x.has_rows();
  if (match && has_rows()) {
    const dvector& mine = (*this)[index_min];
    const dvector& theirs = x[x.index_min];
    match = mine.indexmin() == theirs.indexmin() && mine.indexmax() == theirs.indexmax();
  }
  if (!match) {
    ad_fatal(" Incompatible array bounds in dmatrix& operator = (_CONST dmatrix&)\n", 21);
    return *this;
  }
  assign_rows(x);
  return *this;
}

dmatrix& dmatrix::operator=(double x) {
  if (!m) return *this;
  for (int i = index_min; i <= index_max; ++i) m[i] = x;
  return *this;
}

void dmatrix::colshift(int min) {
  if (!m) return;
  for (int i = index_min; i <= index_max; ++i) m[i].shift(min);
}

dmatrix& dmatrix::operator++() {
  if (m) --m;
  ++index_min;
  ++index_max;
  return *this;
}

dmatrix& dmatrix::operator--() {
  if (m) ++m;
  --index_min;
  --index_max;
  return *this;
}

void dmatrix::initialize() {
  if (!shape) return;
  for (int i = index_min; i <= index_max; ++i) m[i].initialize();
}

void dmatrix::rowfill(int i, const dvector& v) {
  for (int j = colmin(); j <= colmax(); ++j) (*this)(i, j) = v(j);
}

void dmatrix::colfill(int j, const dvector& v) {
  for (int i = index_min; i <= index_max; ++i) (*this)(i, j) = v(i);
}

// The two seqadd fills keep the running total of steps in a separate double,
// as dvector::fill_seqadd does, so element k is base plus k repeated additions.
// They write through the element accessor: a row shorter than the first row
// (or without column j) is then caught by the safe build's index test rather
// than written past.
void dmatrix::rowfill_seqadd(const int& i, double base, double step) {
  double offset = 0.0;
  for (int j = colmin(); j <= colmax(); ++j) {
    (*this)(i, j) = base + offset;
    offset += step;
  }
}

void dmatrix::colfill_seqadd(const int& j, double base, double step) {
  double offset = 0.0;
  for (int i = index_min; i <= index_max; ++i) {
    (*this)(i, j) = base + offset;
    offset += step;
  }
}

double dmatrix::fill_seqadd(double base, double step) {
  if (!shape) return base;
  for (int i = index_min; i <= index_max; ++i) {
    m[i].fill_seqadd(base, step);
    base += m[i].size() * step;
  }
  return base;
}

dmatrix dmatrix::operator()(const ivector& iv) const {
  const int lb = iv.indexmin();
  const int ub = iv.indexmax();
  dmatrix result(lb, ub, lb, ub);
  for (int i = lb; i <= ub; ++i) result.m[i] = m[iv(i)](iv);
  return result;
}
