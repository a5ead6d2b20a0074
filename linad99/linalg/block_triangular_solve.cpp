// Triangular solves with many right-hand sides, by halves: the solve of one
// half, the product that takes it out of the other half's right-hand sides,
// then the solve of the other half. From sixteen rows down the plain
// substitution runs along the rows of B, each sum in increasing index order.
#include "linalg/dense_blocks.hpp"

namespace dense_blocks {

namespace {

constexpr int plain_rows = 16;

// B's row i less l(i, j) times its row j.
void subtract_row_multiple(view b, int i, double lij, int j) {
  double* __restrict const bi = &b(i, 0);
  const double* __restrict const bj = &b(j, 0);
  for (int c = 0; c < b.cols; ++c) bi[c] -= lij * bj[c];
}

}  // namespace

void solve_unit_lower(const_view l, view b) {
  const int n = b.rows;
  if (n <= plain_rows) {
    for (int i = 1; i < n; ++i) {
      for (int j = 0; j < i; ++j) subtract_row_multiple(b, i, l(i, j), j);
    }
    return;
  }
  const int h = n / 2;
  solve_unit_lower(l.block(0, 0, h, h), b.block(0, 0, h, b.cols));
  add_product(-1.0, l.block(h, 0, n - h, h), b.block(0, 0, h, b.cols), b.block(h, 0, n - h, b.cols));
  solve_unit_lower(l.block(h, h, n - h, n - h), b.block(h, 0, n - h, b.cols));
}

void solve_upper(const_view u, view b) {
  const int n = b.rows;
  if (n <= plain_rows) {
    for (int i = n - 1; i >= 0; --i) {
      for (int j = i + 1; j < n; ++j) subtract_row_multiple(b, i, u(i, j), j);
      double* const bi = &b(i, 0);
      const double pivot = u(i, i);
      for (int c = 0; c < b.cols; ++c) bi[c] /= pivot;
    }
    return;
  }
  const int h = n / 2;
  solve_upper(u.block(h, h, n - h, n - h), b.block(h, 0, n - h, b.cols));
  add_product(-1.0, u.block(0, h, h, n - h), b.block(h, 0, n - h, b.cols), b.block(0, 0, h, b.cols));
  solve_upper(u.block(0, 0, h, h), b.block(0, 0, h, b.cols));
}

}  // namespace dense_blocks
