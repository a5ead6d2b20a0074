// The variable linear solve on values with one entry. The forward step keeps
// the factors and x, the solution: the reverse is one solve with the
// transposed factors, one outer product, and A^-T only when the
// log-determinant has an adjoint.
#include "linalg/dvar_linear_solve.hpp"

#include <limits>

#include "engine/exit_hooks.hpp"
#include "linalg/dvar_lu_factors.hpp"
#include "linalg/square_shape.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace lu_factors;

namespace {

constexpr record solve_record{"PLACE8", scalar_position, scalar_position, "PLACE6", values, vector_position,
                              "PLACE3", values, integer_vector_position, "PLACE2b", matrix_cells, "PLACE2",
                              factors, "PLACE1", vector_position, "PLACE0"};

// The forward substitution's work and the reverse's.
struct solve_scratch;

constexpr singular_rule solve_rule{"Error in matrix inverse -- matrix singular in solve(dvar_dmatrix)\n", true,
                                   std::numeric_limits<double>::infinity()};

// v = (L U)^-T v in place, v indexed lb..ub: U^T z = v from the first row
// down, then L^T w = z from the last row up, each along the factors' rows.
void solve_transposed(const square_values& F, double* v) {
  const int n = static_cast<int>(length(F.lb, F.ub));
  double* const v0 = v + F.lb;
  for (int i = 0; i < n; ++i) {
    const double* const row = F.data + i * n;
    const double vi = v0[i] /= row[i];
    for (int k = i + 1; k < n; ++k) v0[k] -= row[k] * vi;
  }
  for (int i = n - 1; i > 0; --i) {
    const double* const row = F.data + i * n;
    const double wi = v0[i];
    for (int k = 0; k < i; ++k) v0[k] -= row[k] * wi;
  }
}

}  // namespace

// x = A^-1 b, l = log |det A|, from PA = LU: y = L^-1 P b, x = U^-1 y
// db = A^-T dx; dA = -(A^-T dx) x^T + dl A^-T
dvar_vector solve(const dvar_matrix& a, const dvar_vector& b, prevariable& log_det, prevariable& sign) {
  if (!has_square_index_range(a) || !holds_first_row_square(a)) {
    ad_fatal("Error matrix not square in solve()\n", 1);
    return dvar_vector();
  }
  if (has_no_rows(a) || a.colmax() < a.colmin()) {
    log_det = 0.0;
    sign = 1.0;
    return dvar_vector();
  }
  const int lb = a.colmin();
  const int ub = a.colmax();
  if (b.indexmin() > lb || b.indexmax() < ub) {
    ad_fatal(" Incompatible vector and matrix sizes in solve \n", 1);
    return dvar_vector();
  }
  const factored f = factor_values(a, solve_rule);
  if (f.f.outcome.ended) return dvar_vector();
  int s = f.f.d < 0.0 ? -1 : 1;
  // Both are written without an entry: the routine clears their adjoints,
  // which is what the assignment of a constant would record.
  log_det.xval() = log_abs_pivots(f.f, s);
  sign.xval() = s;

  // A cell is one double, so the values of b and of the result are arrays
  // of doubles and the solution is written straight into the result.
  static_assert(sizeof(double_and_int) == sizeof(double), "a cell is one double");
  dvar_vector x(lb, ub);
  double* const y = scratch<double, solve_scratch>(length(lb, ub)) - lb;
  permuted_substitution(f.f, reinterpret_cast<const double*>(b.get_va()), y,
                        reinterpret_cast<double*>(x.get_va()));
  if (derivatives_recorded()) {
    solve_record.save(log_det, sign, x, x, f.indx, f.indx, a, values_of(f.f), b);
    record_entry(dmdv_solve);
  }
  return x;
}

dvar_vector solve(const dvar_matrix& a, const dvar_vector& b) {
  dvariable log_det;
  dvariable sign;
  return solve(a, b, log_det, sign);
}

void dmdv_solve() {
  const auto [l, s, x, x_position, indx, indx_position, A, F, b] = solve_record.restore();
  const double dl = restore_prevariable_derivative(l);
  // The sign carries no derivative; its adjoint is cleared as the assignment
  // of a constant would clear it.
  restore_prevariable_derivative(s);
  const int lb = F.lb;
  const int ub = F.ub;
  double* const w = scratch<double, solve_scratch>(length(lb, ub)) - lb;
  for (int i = lb; i <= ub; ++i) {
    w[i] = x_position.va[i].x;
    x_position.va[i].x = 0.0;
  }
  solve_transposed(F, w);
  for (int i = lb; i <= ub; ++i) {
    b.va[indx[i]].x += w[i];
    double* const cells = A.rows[indx[i]];
    const double wi = w[i];
    for (int j = lb; j <= ub; ++j) cells[j] -= wi * x[j];
  }
  add_inverse_transpose(dl, F, indx, A);
}
