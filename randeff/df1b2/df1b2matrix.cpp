// Allocation, sharing and assignment of df1b2 matrices.
#include "df1b2/df1b2matrix.hpp"

#include "containers/dmatrix.hpp"
#include "containers/index_type.hpp"
#include "engine/exit_hooks.hpp"

// Builds, shares and fills matrices whose rows are df1b2vectors. The allocate overloads end in
// make_rows, which gives up the old share, constructs the rows in place and lets the shape
// callback set each row's column bounds. Copies count as further holders of one row array, so a
// write through one shows in the others. Assignment instead works on rows that already exist.
template <class Shape>
void df1b2matrix::make_rows(int nrl, int nrh, Shape shape) {
  deallocate();
  // An empty range such as 1..0 leaves the matrix unallocated, the state deallocate() has just
  // set.
  if (nrh < nrl) return;
  rows_ = shared_elements<df1b2vector>::create(nrh - nrl + 1, [&](df1b2vector* place, int k) {
    df1b2vector* row = new (place) df1b2vector();
    shape(*row, nrl + k);
  });
  index_min = nrl;
  index_max = nrh;
  v = rows_->first() - nrl;
}

df1b2matrix::df1b2matrix(int nrl, int nrh) {
  make_rows(nrl, nrh, [](df1b2vector&, int) {});
}

void df1b2matrix::allocate(int nrl, int nrh, int ncl, int nch) {
  make_rows(nrl, nrh, [&](df1b2vector& row, int) { row.allocate(ncl, nch); });
}

void df1b2matrix::allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch) {
  // Tested before make_rows, so bounds that disagree leave the present rows in place.
  if (index_bounds_disagree(ncl, nrl, nrh) || index_bounds_disagree(nch, nrl, nrh)) {
    ad_fatal("Incompatible array bounds in df1b2matrix::allocate(int nrl, int nrh, const index_type& ncl, "
             "const index_type& nch)\n",
             1);
    return;
  }
  make_rows(nrl, nrh, [&](df1b2vector& row, int i) { row.allocate(ad_integer(ncl[i]), ad_integer(nch[i])); });
}

void df1b2matrix::allocate(int nrl, int nrh, int ncl, int nch, const char* name) {
  allocate(nrl, nrh, ncl, nch);
  label_ = adstring(name);
}

void df1b2matrix::allocate(int nrl, int nrh, const index_type& ncl, const index_type& nch, const char* name) {
  allocate(nrl, nrh, ncl, nch);
  label_ = adstring(name);
}

df1b2matrix::df1b2matrix(const df1b2matrix& m)
    : index_min(m.index_min), index_max(m.index_max), v(m.v), rows_(m.rows_), label_(m.label_) {
  if (rows_) rows_->add_holder();
}

df1b2matrix::~df1b2matrix() { deallocate(); }

// Bounds 1..0 make later loops over the rows run zero times; label_ is kept.
void df1b2matrix::deallocate() {
  shared_elements<df1b2vector>::release(rows_);
  rows_ = nullptr;
  v = nullptr;
  index_min = 1;
  index_max = 0;
}

df1b2matrix& df1b2matrix::operator=(const df1b2matrix& m) {
  if (this == &m) return *this;
  // Walks m's bounds, not this matrix's: those rows must already exist here, and rows outside them
  // stay untouched.
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) (*this)(i) = m(i);
  return *this;
}

df1b2matrix& df1b2matrix::operator=(const dmatrix& d) {
  for (int i = d.rowmin(); i <= d.rowmax(); ++i) (*this)(i) = d(i);
  return *this;
}

template <class Assign>
void df1b2matrix::assign_elements(Assign assign) {
  for (int i = index_min; i <= index_max; ++i) {
    const df1b2vector& row = (*this)(i);
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) assign(row(j));
  }
}

df1b2matrix& df1b2matrix::operator=(const df1b2variable& x) {
  assign_elements([&](df1b2variable& e) { e = x; });
  return *this;
}

df1b2matrix& df1b2matrix::operator=(double x) {
  assign_elements([&](df1b2variable& e) { e = x; });
  return *this;
}
