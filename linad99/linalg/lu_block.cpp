// The blocked decomposition: a panel of columns is factored column by column
// (each column's pivot search sees it fully updated), its rows of U beyond
// the panel come from one triangular solve, and the rest of the matrix takes
// the panel's product at once.
#include "linalg/lu_block.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/dense_blocks.hpp"
#include "linalg/lu_pivot_rules.hpp"

using namespace dense_blocks;

namespace {

constexpr double tiny_pivot = 1e-20;

void swap_rows(double* a, int n, int i, int j) { std::swap_ranges(a + i * n, a + i * n + n, a + j * n); }

// Factors columns j0..j1-1 of a, rows j0 on, updating only those columns;
// false when a fatal rule ended the run.
bool factor_panel(double* a, int n, int j0, int j1, int* perm, double* vv, double& d, const singular_rule& rule,
                  lu_outcome& outcome) {
  for (int j = j0; j < j1; ++j) {
    // When no candidate qualifies (a zero row makes every scaled candidate
    // not a number) the column keeps its own row; >= lets a later row win
    // a tie, and a candidate of 0 qualify while big is still 0.
    int imax = j;
    double big = 0.0;
    for (int i = j; i < n; ++i) {
      const double dum = vv[i] * std::fabs(a[i * n + j]);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      swap_rows(a, n, imax, j);
      d = -d;
      vv[imax] = vv[j];
      std::swap(perm[imax], perm[j]);
    }
    double* const row_j = a + j * n;
    if (!lu_pivot_rules::replace_zero_pivot(row_j[j], tiny_pivot, rule, outcome)) return false;
    const double reciprocal = 1.0 / row_j[j];
    for (int i = j + 1; i < n; ++i) {
      double* __restrict const row_i = a + i * n;
      const double lij = row_i[j] *= reciprocal;
      for (int c = j + 1; c < j1; ++c) row_i[c] -= lij * row_j[c];
    }
  }
  return true;
}

std::vector<double>& row_scales() {
  static std::vector<double> buffer;
  return buffer;
}

}  // namespace

namespace lu_block_detail {

square_factors room_for(int lb, int ub) {
  static std::vector<double> lu;
  static std::vector<int> indx;
  square_factors f;
  f.lb = lb;
  f.ub = ub;
  const auto n = static_cast<std::size_t>(f.size());
  if (lu.size() < n * n) lu.resize(n * n);
  if (indx.size() < n) indx.resize(n);
  f.lu = lu.data();
  f.indx = indx.data() - lb;
  return f;
}

}  // namespace lu_block_detail

void permuted_substitution(const square_factors& f, const double* b, double* y, double* x) {
  const int n = f.size();
  const int lb = f.lb;
  for (int i = 0; i < n; ++i) {
    const double* const row = f.lu + i * n - lb;
    double sum = b[f.indx[lb + i]];
    for (int j = lb; j < lb + i; ++j) sum -= row[j] * y[j];
    y[lb + i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    const double* const row = f.lu + i * n - lb;
    double sum = y[lb + i];
    for (int j = lb + i + 1; j < lb + n; ++j) sum -= row[j] * x[j];
    x[lb + i] = sum / row[lb + i];
  }
}

double log_abs_pivots(const square_factors& f, int& sign) {
  const int n = f.size();
  double log_det = 0.0;
  for (int j = 0; j < n; ++j) {
    const double pivot = f.lu[j * n + j];
    if (pivot > 0.0) {
      log_det += std::log(pivot);
    } else {
      sign = -sign;
      log_det += std::log(-pivot);
    }
  }
  return log_det;
}

lu_outcome factor_block(double* a, int n, int* perm, double& d, const singular_rule& rule) {
  lu_outcome outcome;
  d = 1.0;
  std::vector<double>& scales = row_scales();
  if (scales.size() < static_cast<std::size_t>(n)) scales.resize(static_cast<std::size_t>(n));
  double* const vv = scales.data();
  const lu_pivot_rules::zero_row_rule zero_row{false, rule};
  for (int i = 0; i < n; ++i) {
    perm[i] = i;
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a[i * n + j]));
    if (!lu_pivot_rules::row_scale(big, zero_row, d, outcome, vv[i])) return outcome;
  }
  const view whole = row_major(a, n, n, n);
  for (int j0 = 0; j0 < n; j0 += lu_panel_width) {
    const int j1 = std::min(n, j0 + lu_panel_width);
    if (!factor_panel(a, n, j0, j1, perm, vv, d, rule, outcome)) return outcome;
    if (j1 == n) break;
    const view panel_rows = whole.block(j0, j1, j1 - j0, n - j1);
    solve_unit_lower(whole.block(j0, j0, j1 - j0, j1 - j0), panel_rows);
    add_product(-1.0, whole.block(j1, j0, n - j1, j1 - j0), panel_rows, whole.block(j1, j1, n - j1, n - j1));
  }
  return outcome;
}

// L^-1 is lower triangular, so each panel of its columns starts at the
// panel's first row: the unit triangle's solve runs on the trapezoid below.
// U^-1 L^-1 is then one solve with all of L^-1 for right-hand sides.
void invert_factors(const double* lu, int n, double* w) {
  std::fill(w, w + static_cast<std::ptrdiff_t>(n) * n, 0.0);
  const const_view factors = row_major(lu, n, n, n);
  const view inverse = row_major(w, n, n, n);
  for (int c0 = 0; c0 < n; c0 += lu_panel_width) {
    const int width = std::min(lu_panel_width, n - c0);
    for (int c = c0; c < c0 + width; ++c) w[c * n + c] = 1.0;
    solve_unit_lower(factors.block(c0, c0, n - c0, n - c0), inverse.block(c0, c0, n - c0, width));
  }
  solve_upper(factors, inverse);
}
