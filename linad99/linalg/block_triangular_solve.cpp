// Triangular solves with many right-hand sides, by halves: the solve of one
// half, the product that takes it out of the other half's right-hand sides,
// then the solve of the other half. From sixteen rows down the plain
// substitution runs along the rows of B, each sum in increasing index order;
// a strip of a row's columns stays in registers for the whole sum, so that
// each term costs loads of the other row only.
#include "linalg/dense_blocks.hpp"
#include "linalg/double_pairs.hpp"

namespace dense_blocks {

namespace {

constexpr int plain_rows = 16;
constexpr int strip_pairs = 4;

// Columns c.. of B's row i (lanes wide, count of them) less t(i, j) times
// B's row j for j = j0..j1-1, in that order.
template <class Lanes, int count>
void subtract_strip(const_view t, view b, int i, int j0, int j1, int c) {
  constexpr int width = sizeof(Lanes) / sizeof(double);
  double* const bi = &b(i, c);
  Lanes acc[count];
  for (int q = 0; q < count; ++q) acc[q] = load<Lanes>(bi + width * q);
  for (int j = j0; j < j1; ++j) {
    const double tij = t(i, j);
    const double* const bj = &b(j, c);
    for (int q = 0; q < count; ++q) acc[q] -= tij * load<Lanes>(bj + width * q);
  }
  for (int q = 0; q < count; ++q) store(bi + width * q, acc[q]);
}

// B's row i less sum_{j0 <= j < j1} t(i, j) times its row j.
void subtract_rows(const_view t, view b, int i, int j0, int j1) {
  int c = 0;
  for (; c + 2 * strip_pairs <= b.cols; c += 2 * strip_pairs) subtract_strip<pair, strip_pairs>(t, b, i, j0, j1, c);
  for (; c + 2 <= b.cols; c += 2) subtract_strip<pair, 1>(t, b, i, j0, j1, c);
  if (c < b.cols) subtract_strip<double, 1>(t, b, i, j0, j1, c);
}

}  // namespace

void solve_unit_lower(const_view l, view b) {
  const int n = b.rows;
  if (n <= plain_rows) {
    for (int i = 1; i < n; ++i) subtract_rows(l, b, i, 0, i);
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
      subtract_rows(u, b, i, i + 1, n);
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
