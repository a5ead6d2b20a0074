// Inverse of a variable matrix on values with one entry. Column k of the
// inverse solves L y = e_s (s the row the permutation sends k to, so y is
// zero above s) and U x = y; both vectors of every column are saved, since
// the reverse of each substitution needs the values it produced.
#include "linalg/dvar_matrix_inverse.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "arith/scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "linalg/dvar_lu_factors.hpp"
#include "linalg/square_shape.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace lu_factors;

namespace {

constexpr singular_rule inverse_rule{singular_matrix_text, true, std::numeric_limits<double>::infinity()};

DF_FILE& stack() { return *gradient_structure::fp; }

// The y and x of every column k = lb..ub, n values each, pushed by the
// forward step as it solves them and followed by lb and ub.
struct column_pairs {
  int lb;
  int ub;
  const double* block;  // column k's y at block + 2n(k - lb), its x n further on
};
struct column_pairs_item {
  using restored = column_pairs;
  static restored pop() {
    static std::vector<double> block;
    column_pairs c{1, 0, nullptr};
    stack().fread(c.ub);
    stack().fread(c.lb);
    const std::size_t n = length(c.lb, c.ub);
    if (block.size() < 2 * n * n) block.resize(2 * n * n);
    stack().fread_items(block.data(), sizeof(double), 2 * n * n);
    c.block = block.data();
    return c;
  }
};
constexpr column_pairs_item solved_columns{};

constexpr record inverse_record{solved_columns, "P5", values, integer_vector_position, matrix_cells,
                                result_cells, factors, "P1"};

// iinv[indx[i]] = i over lb..ub, in storage that only grows.
int* inverse_permutation(const int* indx, int lb, int ub) {
  int* const iinv = scratch<int, column_pairs>(length(lb, ub)) - lb;
  for (int i = lb; i <= ub; ++i) iinv[indx[i]] = i;
  return iinv;
}

// Solves every column of the inverse from the factors into the result's
// values, pushing each column's y and x when push is set.
void solve_columns(const factored& f, const dvar_matrix& result, bool push) {
  const int lb = f.lb;
  const int ub = f.ub;
  const std::size_t n = length(lb, ub);
  const int* const iinv = inverse_permutation(f.indx.get_v(), lb, ub);
  double* const y = scratch<double, column_pairs, 0>(n) - lb;
  double* const x = scratch<double, column_pairs, 1>(n) - lb;
  for (int k = lb; k <= ub; ++k) {
    const int s = iinv[k];
    std::fill(y + lb, y + s, 0.0);
    for (int i = s; i <= ub; ++i) {
      const double* const Fi = f.F.elem(i).get_v();
      double sum = i == s ? 1.0 : 0.0;
      for (int j = s; j < i; ++j) sum -= Fi[j] * y[j];
      y[i] = sum;
    }
    for (int i = ub; i >= lb; --i) {
      const double* const Fi = f.F.elem(i).get_v();
      double sum = y[i];
      for (int j = i + 1; j <= ub; ++j) sum -= Fi[j] * x[j];
      x[i] = sum / Fi[i];
    }
    if (push) {
      stack().fwrite_items(y + lb, sizeof(double), n);
      stack().fwrite_items(x + lb, sizeof(double), n);
    }
    for (int i = lb; i <= ub; ++i) result.elem_value(i, k) = x[i];
  }
  if (push) {
    stack().fwrite(lb);
    stack().fwrite(ub);
  }
}

}  // namespace

// Y = M^-1; column k: L y = e_s, U x = y with PM = LU
// dM = -M^-T dY M^-T, taken back through both substitutions of every column and the factors
dvar_matrix inv(const dvar_matrix& m) {
  if (!holds_first_row_square(m)) {
    ad_fatal("Error matrix not square in inv(dvar_matrix)\n", 1);
    return dvar_matrix();
  }
  if (has_no_rows(m) || m.colmax() < m.colmin()) return dvar_matrix();
  const int lb = m.colmin();
  const int ub = m.colmax();
  dvar_matrix result(lb, ub, lb, ub);
  if (lb == ub) {
    if (value(m(lb, lb)) == 0.0) {
      ad_fatal(singular_matrix_text, 1);
      return dvar_matrix();
    }
    RETURN_ARRAYS_INCREMENT();
    result(lb, lb) = 1.0 / m(lb, lb);
    RETURN_ARRAYS_DECREMENT();
    return result;
  }
  const factored f = factor_values(m, inverse_rule);
  if (f.outcome.ended) return dvar_matrix();
  if (!derivatives_recorded()) {
    solve_columns(f, result, false);
    return result;
  }
  inverse_record.save(pushed_by([&f, &result] { solve_columns(f, result, true); }), f.indx, f.indx, m,
                      result, f.F);
  record_entry(dfinvpret);
  return result;
}

void dfinvpret() {
  const auto [columns, indx, indx_position, M, Y, F] = inverse_record.restore();
  const int lb = F.lb;
  const int ub = F.ub;
  const std::size_t n = length(lb, ub);
  const int* const iinv = inverse_permutation(indx, lb, ub);
  double* const dx = scratch<double, column_pairs, 0>(n) - lb;
  double* const dy = scratch<double, column_pairs, 1>(n) - lb;
  double* const* const dF = zeroed_factor_adjoints(lb, ub);
  for (int k = ub; k >= lb; --k) {
    const double* const y = columns.block + 2 * n * static_cast<std::size_t>(k - lb) - lb;
    const double* const x = y + n;
    for (int i = lb; i <= ub; ++i) {
      double& cell = Y.rows[i][k];
      dx[i] = cell;
      cell = 0.0;
    }
    std::fill(dy + lb, dy + ub + 1, 0.0);
    add_back_substitution_adjoint(F, x, dx, dy, dF);
    // The leftover dy(i) belong to the constant right-hand side.
    add_forward_substitution_adjoint(F, iinv[k], y, dy, dF);
  }
  add_decomposition_adjoint(F, dF, indx, M);
}
