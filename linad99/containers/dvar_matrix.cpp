// Allocation, sharing, assignment, views and shifts of the variable matrix,
// and the constant matrix shaped like one. Ragged allocations test their
// index vectors before anything is allocated (status 1). Assignment between
// allocated matrices compares row ranges (status 21), then copies row by row
// through the recorded vector assignments, whose own tests catch rows of
// other bounds.
#include "containers/dvar_matrix.hpp"

#include <iostream>
#include <string>

#include "containers/dmatrix.hpp"
#include "containers/ivector.hpp"

namespace {
const char* const allocation_failure = " Error allocating memory in dvar_matrix contructor\n";

bool dmatrix_has_rows(const dmatrix& x) { return x.get_shape() && x.rowmax() >= x.rowmin(); }
}  // namespace

void dvar_matrix::allocate(int nrl, int nrh) {
  if (nrh < nrl) {
    allocate();
    return;
  }
  allocate_row_array(nrl, nrh, allocation_failure);
}

void dvar_matrix::allocate(int nrl, int nrh, int ncl, int nch) {
  allocate_ragged(
      nrl, nrh, true, "", false, allocation_failure, [=](int) { return ncl; },
      [=](int) { return nch; });
}

void dvar_matrix::allocate(int nrl, int nrh, int ncl, const ivector& nch) {
  allocate_ragged(
      nrl, nrh, !ivector_check(nch, nrl, nrh),
      "Incompatible array bounds in dvar_matrix(int nrl,int nrh,BOR_CONST int& ncl,"
      "_CONST ivector& nch)\n",
      false, allocation_failure, [=](int) { return ncl; }, [&](int i) { return nch(i); });
}

void dvar_matrix::allocate(int nrl, int nrh, const ivector& ncl, const ivector& nch) {
  allocate_ragged(
      nrl, nrh, !ivector_check(ncl, nrl, nrh) && !ivector_check(nch, nrl, nrh),
      "Incompatible array bounds in dvar_matrix(int nrl,int nrh,_CONST ivector& ncl,"
      "_CONST ivector& nch)\n",
      false, allocation_failure, [&](int i) { return ncl(i); }, [&](int i) { return nch(i); });
}

void dvar_matrix::allocate(int nrl, int nrh, const ivector& ncl, int nch) {
  allocate_ragged(
      nrl, nrh, !ivector_check(ncl, nrl, nrh),
      "Incompatible array bounds in dvar_matrix(int nrl,int nrh,_CONST ivector& ncl,"
      "int nch)\n",
      false, allocation_failure, [&](int i) { return ncl(i); }, [=](int) { return nch; });
}

void dvar_matrix::allocate(const dmatrix& x) {
  if (!dmatrix_has_rows(x)) {
    allocate();
    return;
  }
  if (!allocate_row_array(x.rowmin(), x.rowmax(), allocation_failure)) return;
  for (int i = index_min; i <= index_max; ++i) m[i].allocate(x.elem(i));
}

void dvar_matrix::allocate(const dvar_matrix& x) {
  if (!x.has_rows()) {
    allocate();
    return;
  }
  if (!allocate_row_array(x.index_min, x.index_max, allocation_failure)) return;
  for (int i = index_min; i <= index_max; ++i) m[i].allocate(x.m[i]);
}

// No empty-range test here: an empty x still gives a row array (of no rows)
// and its record, so the result counts as allocated.
dvar_matrix::dvar_matrix(const dmatrix& x) {
  if (!allocate_row_array(x.rowmin(), x.rowmax(), allocation_failure) || !x.get_shape()) return;
  for (int i = index_min; i <= index_max; ++i) m[i].allocate(x.elem(i));
  for (int i = index_min; i <= index_max; ++i) m[i] = x.elem(i);
}

void dvar_matrix::shallow_copy(const dvar_matrix& x) {
  share(x);
  if (!shape) {
    index_min = 0;
    index_max = -1;
  }
}

// One named result on every path, so that returning it never copies.
dvar_matrix dvar_matrix::sub(int nrl, int nrh) const {
  dvar_matrix result;
  if (!shape || nrh < nrl) {
    result.index_min = 0;
    result.index_max = -1;
    return result;
  }
  result.allocate(nrl, nrh);
  // Read through the tested row access, so the safe build refuses rows
  // outside this matrix instead of sharing whatever lies there.
  for (int i = nrl; i <= nrh; ++i) result.m[i].shallow_copy((*this)[i]);
  return result;
}

dvar_matrix& dvar_matrix::operator=(const dvar_matrix& x) {
  if (!shape) {
    shallow_copy(x);
    return *this;
  }
  // An empty source has no rows to copy from, even over an equal range.
  if (index_min != x.index_min || index_max != x.index_max || (has_rows() && !x.shape)) {
    ad_fatal(" Incompatible array bounds in dvar_matrix& operator = (_CONST dvar_matrix&)\n", 21);
    return *this;
  }
  assign_rows(x);
  return *this;
}

dvar_matrix& dvar_matrix::operator=(const dmatrix& x) {
  // An empty target has no first row to compare, and a matrix without rows
  // matches only another allocated one without rows over the same range.
  bool match = shape && index_min == x.rowmin() && index_max == x.rowmax() &&
               has_rows() == dmatrix_has_rows(x);
  if (match && has_rows()) {
    const dvar_vector& mine = m[index_min];
    const dvector& theirs = x.elem(x.rowmin());
    match = mine.indexmin() == theirs.indexmin() && mine.indexmax() == theirs.indexmax();
  }
  if (!match) {
    ad_fatal(" Incompatible array bounds in dvar_matrix& operator = (_CONST dmatrix&)\n", 21);
    return *this;
  }
  for (int i = index_min; i <= index_max; ++i) m[i] = x.elem(i);
  return *this;
}

void dvar_matrix::colshift(int min) {
  if (!m) return;
  for (int i = index_min; i <= index_max; ++i) m[i].shift(min);
}

dvar_matrix& dvar_matrix::operator++() {
  if (m) --m;
  ++index_min;
  ++index_max;
  return *this;
}

dvar_matrix& dvar_matrix::operator--() {
  if (m) ++m;
  --index_min;
  --index_max;
  return *this;
}

void dvar_matrix::report_element_bound(int i, int j) const {
  const char* const too_low =
      "array bound exceeded -- index too low in dvar_matrix::operator(int,int)";
  const char* const too_high =
      "array bound exceeded -- index too high in dvar_matrix::operator(int,int)";
  if (i < index_min) ad_fatal(too_low, 1);
  if (i > index_max) ad_fatal(too_high, 1);
  if (j < m[i].indexmin()) ad_fatal(too_low, 1);
  if (j > m[i].indexmax()) ad_fatal(too_high, 1);
}

std::ostream& copy_status(std::ostream& s, const dvar_matrix& m) {
  s << " matrix_copy flags "
    << "\n";
  if (!!m) {
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) copy_status(s, m.elem(i));
  }
  s << "\n";
  return s;
}

// The constant matrix shaped like a variable one lives here, beside the
// variable matrix it reads, so that the constant matrix needs no knowledge of
// variables. There is no empty-range test: an empty x gives a row array over
// x's range whose rows stay unallocated.
void dmatrix::allocate(const dvar_matrix& x) {
  if (!allocate_row_array(x.rowmin(), x.rowmax(),
                          " Error allocating memory in dmatrix contructor\n") ||
      !x)
    return;
  for (int i = index_min; i <= index_max; ++i) {
    const dvar_vector& row = x.elem(i);
    m[i].allocate(row.indexmin(), row.indexmax());
  }
}
