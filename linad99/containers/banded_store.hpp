// The storage shared by the four banded matrices: a bandwidth and a matrix of
// diagonals, row k of the store holding diagonal k below the main one, indexed
// by the row index of its elements, so element (i, i - k) is d(k)(i). Diagonal
// k covers exactly indexmin() + k..indexmax(): no cell lies outside the band,
// so sums over whole diagonals (the norms) count only band elements.
#pragma once

#include <string>

#include "engine/exit_hooks.hpp"

// Store is dmatrix or dvar_matrix; Row is its row type, dvector or dvar_vector.
template <class Store, class Row>
class banded_store {
 public:
  int bandwidth() const { return bw; }
  // The matrix's index range: the bounds of the main diagonal.
  int indexmin() const { return d.elem(0).indexmin(); }
  int indexmax() const { return d.elem(0).indexmax(); }
  // The diagonals' numbers, 0..bandwidth() - 1.
  int rowmin() const { return d.rowmin(); }
  int rowmax() const { return d.rowmax(); }
  // Diagonal k as a vector sharing the band's storage.
  Row operator()(int k) const { return d.elem(k); }
  // The store of diagonals itself, row k holding diagonal k: what the
  // derivative records save and restore.
  const Store& diagonals() const { return d; }

  // Re-bases the index range to start at min; every diagonal moves by the
  // same amount, so element (i, j) stays at d(i - j)(i) in the new numbering.
  void shift(int min) {
    if (!d.get_shape()) return;
    const int delta = min - indexmin();
    for (int k = d.rowmin(); k <= d.rowmax(); ++k) {
      Row& row = d.elem(k);
      if (!!row) row.shift(row.indexmin() + delta);
    }
  }
  // Zeroes every diagonal (for variables through the recorded initialisation
  // of each diagonal, so adjoints stop at the overwrite).
  void initialize() {
    if (!d.get_shape()) return;
    for (int k = d.rowmin(); k <= d.rowmax(); ++k) d.elem(k).initialize();
  }

 protected:
  // No band: bandwidth -1 and an unallocated store.
  banded_store() : bw(-1) {}
  // Diagonals 0..band - 1 over lb..ub, lb + 1..ub, ...; a diagonal that would
  // start past ub (band wider than the matrix) is left empty. The values are
  // as the store's row allocation leaves them.
  banded_store(int lb, int ub, int band) : bw(band) {
    if (band < 1) {
      ad_fatal("Error in banded matrix constructor: the bandwidth must be at least 1, it was " +
                   std::to_string(band) + "\n",
               1);
      bw = -1;
      return;
    }
    d.allocate(0, band - 1);
    for (int k = 0; k < band; ++k) {
      const long long first = static_cast<long long>(lb) + k;
      if (first <= ub) d.elem(k).allocate(static_cast<int>(first), ub);
    }
  }
  // A band over the given store (shared, not copied).
  banded_store(int band, const Store& store) : bw(band), d(store) {}

  // The assignment of band matrices: an unallocated target becomes another
  // holder of x's diagonals; otherwise the bandwidths must agree ("shape
  // error", status 1) and each diagonal is assigned in turn, which copies
  // values into an allocated diagonal of the same bounds.
  void assign_band(const banded_store& x) {
    if (this == &x) return;
    if (!d.get_shape()) {
      if (!x.d.get_shape()) return;
      bw = x.bw;
      d.shallow_copy(x.d);
      return;
    }
    if (bw != x.bw) {
      ad_fatal("shape error\n", 1);
      return;
    }
    for (int k = d.rowmin(); k <= d.rowmax(); ++k) d.elem(k) = x.d.elem(k);
  }

  int bw;
  Store d;
};
