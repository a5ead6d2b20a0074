// Allocation, sharing and assignment of the constant int matrix. Ragged
// allocations test their index vectors once the row array exists. Assignment
// has no sharing branch: the target must already match x, and a mismatch is
// reported with the eight bounds it compared before the message (status 21).
#include "containers/imatrix.hpp"

#include <string>

namespace {
const char* const allocation_failure = " Error allocating memory in imatrix contructor\n";
}  // namespace

void imatrix::allocate(int nrl, int nrh) {
  if (nrh < nrl) {
    allocate();
    return;
  }
  allocate_row_array(nrl, nrh, allocation_failure);
}

void imatrix::allocate(int nrl, int nrh, int ncl, int nch) {
  allocate_ragged(nrl, nrh, true, "", true, allocation_failure, [=](int) { return ncl; },
                  [=](int) { return nch; });
}

void imatrix::allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch) {
  allocate_ragged(nrl, nrh, !ivector_check(ncl, nrl, nrh) && !ivector_check(nch, nrl, nrh),
                  "Incompatible array bounds in imatrix::allocate(int nrl,int nrh,_CONST ivector& ncl,"
                  "_CONST ivector& nch)\n",
                  true, allocation_failure, [&](int i) { return ncl(i); },
                  [&](int i) { return nch(i); });
}

void imatrix::allocate(int nrl, int nrh, int ncl, const ivector& nch) {
  allocate_ragged(nrl, nrh, !ivector_check(nch, nrl, nrh),
                  "Incompatible array bounds in imatrix::allocate(int nrl,int nrh,int ncl,"
                  "_CONST ivector& nch)\n",
                  true, allocation_failure, [=](int) { return ncl; }, [&](int i) { return nch(i); });
}

void imatrix::allocate(int nrl, int nrh, const ivector& row) {
  if (nrh < nrl) {
    allocate();
    return;
  }
  if (!allocate_row_array(nrl, nrh, allocation_failure)) return;
  for (int i = nrl; i <= nrh; ++i) m[i].shallow_copy(row);
}

void imatrix::allocate(const imatrix& x) { allocate_like(x, allocation_failure); }

// One named result on every path, so that returning it never runs the copy
// constructor on an unallocated matrix.
imatrix imatrix::sub(int lb, int ub) const {
  imatrix result;
  if (!shape) {
    result.shallow_copy(*this);
    return result;
  }
  result.allocate(lb, ub);
  if (!result.shape) return result;
  for (int i = lb; i <= ub; ++i) result.m[i].shallow_copy((*this)[i]);
  return result;
}

imatrix& imatrix::operator=(const imatrix& x) {
  // A matrix without rows has no first row: it matches only another one
  // without rows over the same range, and only the bounds that exist are
  // printed on a mismatch.
  bool match = index_min == x.index_min && index_max == x.index_max && has_rows() == x.has_rows();
  if (match && has_rows()) match = colmin() == x.colmin() && colmax() == x.colmax();
  if (!match) {
    std::string text;
    for (int bound : {index_min, index_max, x.index_min, x.index_max}) text += std::to_string(bound) + "\n";
    if (has_rows()) text += std::to_string(colmin()) + "\n" + std::to_string(colmax()) + "\n";
    if (x.has_rows()) text += std::to_string(x.colmin()) + "\n" + std::to_string(x.colmax()) + "\n";
    ad_fatal(text + " Incompatible array bounds in imatrix& operator = (_CONST imatrix&)\n", 21);
    return *this;
  }
  assign_rows(x);
  return *this;
}

imatrix& imatrix::operator=(int x) {
  if (!shape) return *this;
  for (int i = index_min; i <= index_max; ++i) m[i] = x;
  return *this;
}
