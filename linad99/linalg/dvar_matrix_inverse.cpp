// Inverse of a variable matrix on values with one entry. The inverse comes
// from the factors of PA = LU as (L U)^-1 with its columns permuted, and it
// is all the reverse needs: the adjoint of the matrix is two products of the
// inverse's transpose with the result's adjoints.
#include "linalg/dvar_matrix_inverse.hpp"

#include <algorithm>
#include <limits>

#include "arith/scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "linalg/dense_blocks.hpp"
#include "linalg/dvar_lu_factors.hpp"
#include "linalg/square_shape.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace lu_factors;
using namespace dense_blocks;

namespace {

constexpr singular_rule inverse_rule{singular_matrix_text, true, std::numeric_limits<double>::infinity()};

constexpr block_item<1> inverse_values{};
constexpr record inverse_record{"P5", inverse_values, matrix_cells, result_cells, "P1"};

struct inverse_scratch;

// The inverse of the factored matrix over lb..ub, row-major: column indx[i]
// of A^-1 is column i of (L U)^-1.
square_values inverse_of(const square_factors& f) {
  const int n = f.size();
  const std::size_t cells = static_cast<std::size_t>(n) * n;
  double* const w = scratch<double, inverse_scratch, 0>(cells);
  double* const inverse = scratch<double, inverse_scratch, 1>(cells);
  invert_factors(f.lu, n, w);
  for (int r = 0; r < n; ++r) {
    double* const row = inverse + r * n - f.lb;
    for (int i = 0; i < n; ++i) row[f.indx[f.lb + i]] = w[r * n + i];
  }
  return {f.lb, f.ub, inverse};
}

}  // namespace

// Y = M^-1
// dM = -Y^T dY Y^T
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
  if (f.f.outcome.ended) return dvar_matrix();
  const square_values y = inverse_of(f.f);
  const int n = f.f.size();
  for (int i = 0; i < n; ++i) {
    double_and_int* const cells = result.elem(lb + i).get_va() + lb;
    for (int j = 0; j < n; ++j) cells[j].x = y.data[i * n + j];
  }
  if (derivatives_recorded()) {
    inverse_record.save(y, m, result);
    record_entry(dfinvpret);
  }
  return result;
}

void dfinvpret() {
  const auto [y, M, Y] = inverse_record.restore();
  const int n = static_cast<int>(length(y.lb, y.ub));
  const std::size_t cells = static_cast<std::size_t>(n) * n;
  double* const dy = scratch<double, inverse_scratch, 0>(cells);
  double* const t = scratch<double, inverse_scratch, 1>(cells);
  double* const dm = scratch<double, inverse_scratch, 2>(cells);
  for (int i = 0; i < n; ++i) {
    double* const row = Y.rows[y.lb + i] + y.lb;
    std::copy_n(row, n, dy + i * n);
    std::fill_n(row, n, 0.0);
  }
  const const_view yt = row_major(y.data, n, n, n).transposed();
  std::fill_n(t, cells, 0.0);
  std::fill_n(dm, cells, 0.0);
  add_product(-1.0, yt, row_major(dy, n, n, n), row_major(t, n, n, n));
  add_product(1.0, row_major(t, n, n, n), yt, row_major(dm, n, n, n));
  for (int i = 0; i < n; ++i) {
    double* const row = M.rows[y.lb + i] + y.lb;
    for (int j = 0; j < n; ++j) row[j] += dm[i * n + j];
  }
}
