// The sparse Cholesky factorisation against the dense forms of the same
// matrices: the log-determinant, solves and the inverse on the pattern, for
// patterns without fill, with fill in every column below (an arrow pointing
// up) and of crossed effects, in both orientations of the triplets; and a
// matrix that is not positive definite.
#include "linear_algebra/sparse_choleski.hpp"

#include <gtest/gtest.h>

#include <fvar.hpp>
#include <utility>
#include <vector>

namespace {

double log_det(const dmatrix& h) {
  int sign = 1;
  return ln_det(h, sign);
}

using entries = std::vector<std::pair<int, int>>;

// A symmetric matrix on the pattern with diagonal dominance: entry (i, j)
// off the diagonal is 0.3 + 0.1 (i + 2 j) mod 0.7, the diagonal its row's sum
// + 1.
dmatrix dense_on(int n, const entries& pattern) {
  dmatrix h(1, n, 1, n);
  h.initialize();
  for (const auto& [i, j] : pattern) {
    if (i == j) continue;
    const double v = 0.3 + 0.1 * ((i + 2 * j) % 7);
    h(i, j) = v;
    h(j, i) = v;
  }
  for (int i = 1; i <= n; ++i) {
    double s = 1.0;
    for (int j = 1; j <= n; ++j) s += std::fabs(h(i, j));
    h(i, i) = s;
  }
  return h;
}

// The pattern's entries with their values from h, row >= column unless flipped.
dcompressed_triplet triplet_of(const dmatrix& h, const entries& pattern, bool flipped) {
  const int n = h.rowmax();
  dcompressed_triplet t(1, static_cast<int>(pattern.size()), n);
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const int i = std::max(pattern[k].first, pattern[k].second);
    const int j = std::min(pattern[k].first, pattern[k].second);
    const int e = static_cast<int>(k) + 1;
    t(1, e) = flipped ? j : i;
    t(2, e) = flipped ? i : j;
    t(e) = h(i, j);
  }
  return t;
}

entries with_diagonal(int n, entries off) {
  for (int i = 1; i <= n; ++i) off.emplace_back(i, i);
  return off;
}

struct pattern_case {
  const char* name;
  int n;
  entries pattern;
};

std::vector<pattern_case> cases() {
  entries arrow;
  for (int i = 2; i <= 8; ++i) arrow.emplace_back(i, 1);
  // Random effects a1..a3 (1..3) crossed with b1..b4 (4..7), one observation
  // per cell except (a2, b3): each pair of an a and a b shares a call.
  entries crossed;
  for (int a = 1; a <= 3; ++a)
    for (int b = 4; b <= 7; ++b)
      if (!(a == 2 && b == 6)) crossed.emplace_back(b, a);
  return {{"band", 6, with_diagonal(6, {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {6, 4}})},
          {"arrow", 8, with_diagonal(8, arrow)},
          {"crossed", 7, with_diagonal(7, crossed)}};
}

TEST(SparseCholeski, AgreesWithTheDenseFormsOfTheSameMatrix) {
  for (const pattern_case& c : cases()) {
    for (bool flipped : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flipped ? " flipped" : ""));
      const dmatrix h = dense_on(c.n, c.pattern);
      const dcompressed_triplet t = triplet_of(h, c.pattern, flipped);
      sparse_choleski s(t);
      ASSERT_TRUE(s.factor(t));
      EXPECT_NEAR(s.log_det(), log_det(h), 1e-12 * std::fabs(log_det(h)));

      dvector b(1, c.n);
      for (int i = 1; i <= c.n; ++i) b(i) = std::sin(1.0 + i);
      const dvector x = s.solve(b);
      const dvector expected = solve(h, b);
      for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(x(i), expected(i), 1e-13);

      const dmatrix hinv = inv(h);
      const dvector z = s.inverse_on_pattern();
      for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
        EXPECT_NEAR(z(k), hinv(t(1, k), t(2, k)), 1e-13) << "entry " << k;
      }
    }
  }
}

TEST(SparseCholeski, FillsInBelowTheTipOfAnArrow) {
  const pattern_case arrow = cases()[1];
  const dcompressed_triplet t = triplet_of(dense_on(arrow.n, arrow.pattern), arrow.pattern, false);
  // Eliminating the tip first fills the whole lower triangle.
  EXPECT_EQ(sparse_choleski(t).factor_entries(), arrow.n * (arrow.n + 1) / 2);
}

TEST(SparseCholeski, RefactorsNewValuesOnTheSamePattern) {
  const pattern_case c = cases()[2];
  const dmatrix h = dense_on(c.n, c.pattern);
  dcompressed_triplet t = triplet_of(h, c.pattern, false);
  sparse_choleski s(t);
  ASSERT_TRUE(s.factor(t));
  // Shifting the diagonal by 2 adds 2 I to the matrix.
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
    if (t(1, k) == t(2, k)) t(k) += 2.0;
  }
  dmatrix h2(1, c.n, 1, c.n);
  for (int i = 1; i <= c.n; ++i)
    for (int j = 1; j <= c.n; ++j) h2(i, j) = h(i, j) + (i == j ? 2.0 : 0.0);
  ASSERT_TRUE(s.factor(t));
  EXPECT_NEAR(s.log_det(), log_det(h2), 1e-12 * log_det(h2));
}

TEST(SparseCholeski, ReportsAMatrixThatIsNotPositiveDefinite) {
  const entries pattern = with_diagonal(2, {{2, 1}});
  dcompressed_triplet t(1, 3, 2);
  for (int k = 1; k <= 3; ++k) {
    t(1, k) = pattern[k - 1].first;
    t(2, k) = pattern[k - 1].second;
  }
  t(1) = 2.0;  // (2, 1)
  t(2) = 1.0;  // (1, 1)
  t(3) = 1.0;  // (2, 2): 1 - 2^2 < 0
  sparse_choleski s(t);
  EXPECT_FALSE(s.factor(t));
}

}  // namespace
