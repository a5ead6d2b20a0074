#include "laplace/block_factors.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

#include "laplace/reused_room.hpp"
#include "linalg/cholesky.hpp"

namespace {

// An exact zero pivot is only noted: the caller decides what it means.
constexpr singular_rule noted_pivot{singular_matrix_text, false, std::numeric_limits<double>::infinity()};

}  // namespace

bool block_factors::has_cholesky_factor(const double* a, int m) {
  const auto n = static_cast<std::size_t>(m);
  return choleski_factor_block(m, a, reused_room(cholesky_, n * n));
}

bool block_factors::factor(const double* a, int m) {
  const auto n = static_cast<std::size_t>(m);
  f_.lb = 0;
  f_.ub = m - 1;
  f_.lu = reused_room(lu_, n * n);
  f_.indx = reused_room(perm_, n);
  reused_room(forward_, n);
  reused_room(unit_, n);
  for (std::size_t k = 0; k < n * n; ++k) f_.lu[k] = a[k];
  if (m == 0) return true;
  // A 1 x 1 block other than 0 is its own factor: the elimination would
  // scale, choose and divide nothing.
  if (m == 1 && std::isfinite(a[0]) && a[0] != 0.0) {
    f_.indx[0] = 0;
    f_.d = 1.0;
    f_.outcome = lu_outcome();
    return true;
  }
  f_.outcome = factor_block(f_.lu, m, f_.indx, f_.d, noted_pivot);
  return !f_.outcome.zero_pivot;
}

double block_factors::log_abs_det() const {
  int sign = 1;
  return log_abs_pivots(f_, sign);
}

void block_factors::solve(const double* b, double* x) { permuted_substitution(f_, b, forward_.data(), x); }

void block_factors::inverse_column(int j, double* x) {
  const int m = f_.size();
  for (int i = 0; i < m; ++i) unit_[static_cast<std::size_t>(i)] = i == j ? 1.0 : 0.0;
  solve(unit_.data(), x);
}
