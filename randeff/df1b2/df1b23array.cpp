// Allocation and sharing of df1b2 three-dimensional arrays.
#include "df1b2/df1b23array.hpp"

// Keeps the slices in one counted block that copies share. The constructor builds each matrix in
// place and biases v, so slices 2..4 sit at v[2]..v[4]; copying adds a holder and destruction
// gives one up.
df1b23array::df1b23array(int sl, int sh, int nrl, int nrh, int ncl, int nch) {
  // An empty range keeps the default bounds 1..0 and a null v.
  if (sh < sl) return;
  slices_ = shared_elements<df1b2matrix>::create(
      sh - sl + 1, [&](df1b2matrix* place, int) { new (place) df1b2matrix(nrl, nrh, ncl, nch); });
  index_min = sl;
  index_max = sh;
  v = slices_->first() - sl;
}

df1b23array::df1b23array(const df1b23array& a)
    : index_min(a.index_min), index_max(a.index_max), v(a.v), slices_(a.slices_) {
  if (slices_) slices_->add_holder();
}

df1b23array::~df1b23array() { shared_elements<df1b2matrix>::release(slices_); }
