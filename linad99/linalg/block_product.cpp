// C += alpha A B for strided A and B: panels of B and blocks of A are copied
// into contiguous strips sized for the caches, and a register tile of C
// takes a rank-one update from one column of the A strip and one row of the
// B strip per step (the classic packed-product layout). Edge tiles are
// padded with zeros in the strips and only their valid part is written.
#include <algorithm>
#include <vector>

#include "linalg/dense_blocks.hpp"
#include "linalg/double_pairs.hpp"

namespace dense_blocks {

namespace {

// Six rows by two pairs: twelve accumulators, the two B pairs and one A pair
// hold fifteen of the sixteen vector registers, so that each B load serves
// six products (four rows left the kernel short of arithmetic per load).
constexpr int tile_rows = 6;   // rows of a register tile of C
constexpr int tile_pairs = 2;  // pairs of columns of a register tile
constexpr int tile_cols = 2 * tile_pairs;
constexpr int depth_block = 256;  // k of one pass: a strip of B stays in L1
constexpr int row_block = 128;    // rows of A in one packed block: it stays in L2
constexpr int padded_row_block = (row_block + tile_rows - 1) / tile_rows * tile_rows;

std::vector<double>& packed_a() {
  static std::vector<double> buffer;
  return buffer;
}
std::vector<double>& packed_b() {
  static std::vector<double> buffer;
  return buffer;
}

// Rows i0.. of a (kb columns from p0), alpha times, as strips of tile_rows
// rows, each element twice so that the tile loads it as a ready pair (the
// baseline instruction set has no load that duplicates one double): strip s
// holds element (s*tile_rows + r, p) at 2 (s*tile_rows*kb + p*tile_rows + r).
void pack_a(double alpha, const_view a, int i0, int mb, int p0, int kb, double* out) {
  for (int s = 0; s < mb; s += tile_rows) {
    const int r_end = std::min(tile_rows, mb - s);
    for (int p = 0; p < kb; ++p) {
      for (int r = 0; r < tile_rows; ++r) {
        const double v = r < r_end ? alpha * a(i0 + s + r, p0 + p) : 0.0;
        out[2 * (p * tile_rows + r)] = v;
        out[2 * (p * tile_rows + r) + 1] = v;
      }
    }
    out += 2 * tile_rows * kb;
  }
}

// Rows p0..p0+kb of b as strips of tile_cols columns: strip s holds element
// (p, s*tile_cols + c) at s*tile_cols*kb + p*tile_cols + c.
void pack_b(const_view b, int p0, int kb, double* out) {
  for (int s = 0; s < b.cols; s += tile_cols) {
    const int c_end = std::min(tile_cols, b.cols - s);
    for (int p = 0; p < kb; ++p) {
      for (int c = 0; c < tile_cols; ++c) out[p * tile_cols + c] = c < c_end ? b(p0 + p, s + c) : 0.0;
    }
    out += tile_cols * kb;
  }
}

// The tile at c (rows r_end, columns c_end valid) gains the product of an
// A strip and a B strip of depth kb.
void add_tile(int kb, const double* __restrict ap, const double* __restrict bp, double* c, long ldc, int r_end,
              int c_end) {
  pair acc[tile_rows][tile_pairs] = {};
  for (int p = 0; p < kb; ++p) {
    pair b[tile_pairs];
    for (int q = 0; q < tile_pairs; ++q) b[q] = load(bp + 2 * q);
    for (int r = 0; r < tile_rows; ++r) {
      const pair a = load(ap + 2 * r);
      for (int q = 0; q < tile_pairs; ++q) acc[r][q] += a * b[q];
    }
    ap += 2 * tile_rows;
    bp += tile_cols;
  }
  if (r_end == tile_rows && c_end == tile_cols) {
    for (int r = 0; r < tile_rows; ++r) {
      double* const row = c + r * ldc;
      for (int q = 0; q < tile_pairs; ++q) {
        store(row + 2 * q, load(row + 2 * q) + acc[r][q]);
      }
    }
    return;
  }
  for (int r = 0; r < r_end; ++r) {
    for (int j = 0; j < c_end; ++j) c[r * ldc + j] += acc[r][j / 2][j % 2];
  }
}

}  // namespace

void add_product(double alpha, const_view a, const_view b, view c) {
  const int m = c.rows;
  const int n = c.cols;
  const int k = a.cols;
  if (m == 0 || n == 0 || k == 0) return;
  const int n_strips = (n + tile_cols - 1) / tile_cols;
  std::vector<double>& bbuf = packed_b();
  std::vector<double>& abuf = packed_a();
  const std::size_t b_size = static_cast<std::size_t>(n_strips) * tile_cols * std::min(k, depth_block);
  const std::size_t a_size = 2 * static_cast<std::size_t>(padded_row_block) * std::min(k, depth_block);
  if (bbuf.size() < b_size) bbuf.resize(b_size);
  if (abuf.size() < a_size) abuf.resize(a_size);
  for (int p0 = 0; p0 < k; p0 += depth_block) {
    const int kb = std::min(depth_block, k - p0);
    pack_b(b, p0, kb, bbuf.data());
    for (int i0 = 0; i0 < m; i0 += row_block) {
      const int mb = std::min(row_block, m - i0);
      pack_a(alpha, a, i0, mb, p0, kb, abuf.data());
      for (int s = 0; s < n; s += tile_cols) {
        const double* const bp = bbuf.data() + static_cast<std::size_t>(s / tile_cols) * tile_cols * kb;
        for (int r = 0; r < mb; r += tile_rows) {
          add_tile(kb, abuf.data() + 2 * static_cast<std::size_t>(r / tile_rows) * tile_rows * kb, bp,
                   &c(i0 + r, s), c.rs, std::min(tile_rows, mb - r), std::min(tile_cols, n - s));
        }
      }
    }
  }
}

}  // namespace dense_blocks
