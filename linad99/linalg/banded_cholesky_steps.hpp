// The one band Cholesky algorithm behind the constant band factorisations and
// the recorded ones on variable bands (their forward steps and the
// recomputation in their derivative routines), with the pivot rules of
// cholesky_steps.hpp. Rows and columns are numbered from 0 and reached through
// accessors, so the one algorithm runs on the diagonals of the band types and
// on the row-packed buffers of the derivative routines. Private to linalg/.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "engine/slot_pool.hpp"
#include "linalg/cholesky_steps.hpp"
#include "recording/saved_matrix_positions.hpp"

namespace banded_cholesky_steps {

// The first column that row i of a band of width bw holds.
inline int first_column(int i, int bw) { return i - bw + 1 > 0 ? i - bw + 1 : 0; }

// The width a band factorisation works with: diagonals at or past the order
// hold nothing.
inline int working_width(int n, int bw) { return bw < n ? bw : n; }

// L with L L' = S for the n x n symmetric band S of width bw (1 <= bw <= n):
// s(i, j) is S(i, j) and l(i, j) a reference to L(i, j), both asked only for
// 0 <= i - j < bw. Rows are completed in increasing order, the entries of a
// row from the left; each sum is subtracted from its element term by term in
// increasing k, each product formed first, so the first column is S(i, 0) /
// L(0, 0) as the plain formula has it. keep sees every off-diagonal numerator
// t(i, j) and every pivot before the pivot rule does. Returns the row whose
// pivot was refused, else n; after a refusal at row i, row i holds its
// off-diagonal entries and L(i, i) and later rows are untouched.
template <class S, class L, class Pivot, class Keep>
int factor(int n, int bw, const S& s, const L& l, const Pivot& pivot, Keep& keep) {
  for (int i = 0; i < n; ++i) {
    const int first = first_column(i, bw);
    for (int j = first; j < i; ++j) {
      double t = s(i, j);
      for (int k = first; k < j; ++k) t -= l(i, k) * l(j, k);
      keep.numerator(i, j, t);
      l(i, j) = t / l(j, j);
    }
    double p = s(i, i);
    for (int k = first; k < i && !pivot.stops(p); ++k) p -= l(i, k) * l(i, k);
    keep.pivot(i, p);
    if (!pivot.accept(i, p)) return i;
    l(i, i) = std::sqrt(p);
  }
  return n;
}

template <class S, class L, class Pivot>
int factor(int n, int bw, const S& s, const L& l, const Pivot& pivot) {
  cholesky_steps::keep_nothing keep;
  return factor(n, bw, s, l, pivot, keep);
}

// The values of a band's cells numbered from 0: element (i, j), i >= j, of a
// band whose index range starts at m0 is cell m0 + i of diagonal i - j. Built
// over the diagonals of width() stored diagonals (a dmatrix or dvar_matrix).
class diagonal_values {
 public:
  template <class Store>
  diagonal_values(const Store& diagonals, int m0, int width) : cells_(static_cast<std::size_t>(width)) {
    for (int k = 0; k < width; ++k) cells_[static_cast<std::size_t>(k)] = cells_from(diagonals.elem(k), m0);
  }
  // The same over the cells of a saved variable band (rows = diagonals),
  // which hold adjoints during a sweep.
  diagonal_values(const dvar_matrix_position& p, int m0, int width)
      : cells_(static_cast<std::size_t>(width)) {
    for (int k = 0; k < width; ++k) {
      cells_[static_cast<std::size_t>(k)] =
          cells_from(static_cast<double_and_int*>(p.ptr.elem(p.row_min + k)), m0);
    }
  }
  double& operator()(int i, int j) const { return cells_[static_cast<std::size_t>(i - j)].at(i); }

 private:
  // Cell i of a diagonal numbered from the band's first index: a double of a
  // constant diagonal or the value of a variable's cell.
  struct cells {
    char* base;
    std::size_t stride;
    double& at(int i) const {
      return *reinterpret_cast<double*>(base + static_cast<std::ptrdiff_t>(i) * stride);
    }
  };
  static cells cells_from(const dvector& v, int m0) {
    return {reinterpret_cast<char*>(v.get_v() + m0), sizeof(double)};
  }
  static cells cells_from(double_and_int* va, int m0) {
    return {reinterpret_cast<char*>(&(va + m0)->x), sizeof(double_and_int)};
  }
  static cells cells_from(const dvar_vector& v, int m0) { return cells_from(v.get_va(), m0); }

  std::vector<cells> cells_;
};

// A band held row by row, width w slots a row: element (i, j) of row i at
// slot w - 1 - (i - j), so the entries of a row lie side by side in column
// order and the sums of the factorisation run over consecutive doubles.
struct packed_rows {
  double* a;
  int w;
  double& operator()(int i, int j) const { return a[static_cast<std::ptrdiff_t>(i) * w + (w - 1) - (i - j)]; }
};

}  // namespace banded_cholesky_steps
