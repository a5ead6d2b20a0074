// The cache-blocked double kernels against plain loops: the product and the
// two triangular solves over shapes that leave every kind of edge (rows and
// columns short of a register tile or a strip, an odd column, depths and row
// counts past one packed block), on blocks of larger arrays and on
// transposed views, with nothing outside the block written.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "linalg/dense_blocks.hpp"

namespace {

using namespace dense_blocks;

// An array of rows x cols whose block of r x c at (1, 2) is the view under
// test, so that writes past the block's edges show in the margins.
struct framed {
  int rows, cols;
  std::vector<double> data;
  framed(int r, int c, unsigned seed) : rows(r + 3), cols(c + 5), data(static_cast<std::size_t>(rows * cols)) {
    std::mt19937 bits(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& e : data) e = u(bits);
  }
  view inner(int r, int c) { return row_major(data.data(), rows, cols, cols).block(1, 2, r, c); }
  bool margins_match(const framed& before, int r, int c) const {
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const bool inside = i >= 1 && i < 1 + r && j >= 2 && j < 2 + c;
        if (!inside && data[i * cols + j] != before.data[i * cols + j]) return false;
      }
    }
    return true;
  }
};

struct product_shape {
  int m, k, n;
};

TEST(DenseBlocks, ProductMatchesThePlainLoopsOnBlocksAndTransposedViews) {
  const product_shape shapes[] = {{1, 1, 1},   {2, 3, 5},    {6, 4, 4},    {7, 5, 9},  {13, 17, 3},
                                  {5, 300, 7}, {131, 9, 11}, {140, 40, 30}, {37, 260, 70}};
  for (const product_shape& s : shapes) {
    for (const bool transposed_a : {false, true}) {
      framed a(transposed_a ? s.k : s.m, transposed_a ? s.m : s.k, 1u);
      framed b(s.k, s.n, 2u);
      framed c(s.m, s.n, 3u);
      const framed c_before = c;
      view av = a.inner(transposed_a ? s.k : s.m, transposed_a ? s.m : s.k);
      if (transposed_a) av = av.transposed();
      const view bv = b.inner(s.k, s.n);
      const view cv = c.inner(s.m, s.n);
      std::vector<double> expected;
      for (int i = 0; i < s.m; ++i) {
        for (int j = 0; j < s.n; ++j) {
          double sum = 0.0;
          for (int p = 0; p < s.k; ++p) sum += av(i, p) * bv(p, j);
          expected.push_back(cv(i, j) - 0.5 * sum);
        }
      }
      add_product(-0.5, av, bv, cv);
      for (int i = 0; i < s.m; ++i) {
        for (int j = 0; j < s.n; ++j) {
          ASSERT_NEAR(cv(i, j), expected[i * s.n + j], 1e-13 * s.k)
              << s.m << "x" << s.k << "x" << s.n << (transposed_a ? " (A transposed) " : " ") << i << ", " << j;
        }
      }
      ASSERT_TRUE(c.margins_match(c_before, s.m, s.n)) << s.m << "x" << s.k << "x" << s.n;
    }
  }
}

// A well-conditioned triangle: a diagonal near 2 in size, the rest small.
framed triangle_factors(int n) {
  framed t(n, n, 4u);
  view tv = t.inner(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) tv(i, j) = i == j ? 2.0 + 0.5 * tv(i, j) : tv(i, j) / n;
  }
  return t;
}

// Both solves recover X from B = T X, T the triangle each reads of the same
// factors; rows from one (the plain substitution alone) to well past the
// point where the solves split into halves and products.
TEST(DenseBlocks, TriangularSolvesRecoverTheRightHandSidesTheyWereMadeFrom) {
  const int orders[] = {1, 2, 9, 16, 17, 40, 101};
  const int widths[] = {1, 2, 7, 8, 16, 19};
  for (const int n : orders) {
    framed factors = triangle_factors(n);
    const const_view t = factors.inner(n, n);
    for (const int w : widths) {
      for (const bool unit_lower : {true, false}) {
        framed x(n, w, 5u);
        const view xv = x.inner(n, w);
        framed b = x;
        const view bv = b.inner(n, w);
        for (int i = 0; i < n; ++i) {
          for (int c = 0; c < w; ++c) {
            double sum = unit_lower ? xv(i, c) : 0.0;
            for (int j = 0; j < n; ++j) {
              if (unit_lower ? j < i : j >= i) sum += t(i, j) * xv(j, c);
            }
            bv(i, c) = sum;
          }
        }
        const framed b_made = b;
        if (unit_lower) {
          solve_unit_lower(t, bv);
        } else {
          solve_upper(t, bv);
        }
        for (int i = 0; i < n; ++i) {
          for (int c = 0; c < w; ++c) {
            ASSERT_NEAR(bv(i, c), xv(i, c), 1e-13)
                << (unit_lower ? "unit lower " : "upper ") << n << " rows, " << w << " columns: " << i << ", " << c;
          }
        }
        ASSERT_TRUE(b.margins_match(b_made, n, w)) << n << " rows, " << w << " columns";
      }
    }
  }
}

}  // namespace
