// The variable linear solve on values with one entry. The forward step keeps
// y, the result of the forward substitution, and x, the solution, since the
// reverse of each substitution needs the values it produced.
#include "linalg/dvar_linear_solve.hpp"

#include <algorithm>
#include <limits>

#include "engine/exit_hooks.hpp"
#include "linalg/dvar_lu_factors.hpp"
#include "linalg/square_shape.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace lu_factors;

namespace {

constexpr record solve_record{"PLACE8", scalar_position, scalar_position, "PLACE6", values, constant_position,
                              values, vector_position, "PLACE3", values, integer_vector_position, "PLACE2b",
                              matrix_cells, "PLACE2", factors, "PLACE1", vector_position, "PLACE0"};

// The reverse sweep's buffers.
struct solve_scratch;

constexpr singular_rule solve_rule{"Error in matrix inverse -- matrix singular in solve(dvar_dmatrix)\n", true,
                                   std::numeric_limits<double>::infinity()};

}  // namespace

// x = A^-1 b, l = log |det A|, from PA = LU: y = L^-1 P b, x = U^-1 y
// db = A^-T dx; dA = -(A^-T dx) x^T + dl A^-T, through both substitutions, the pivots and the factors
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
  if (f.outcome.ended) return dvar_vector();
  int s = f.d < 0.0 ? -1 : 1;
  // Both are written without an entry: the routine clears their adjoints,
  // which is what the assignment of a constant would record.
  log_det.xval() = lu_log_abs_pivots(f.F, s);
  sign.xval() = s;

  // A cell is one double, so the values of b and of the result are arrays
  // of doubles and the solution is written straight into the result.
  static_assert(sizeof(double_and_int) == sizeof(double), "a cell is one double");
  dvar_vector x(lb, ub);
  dvector y(lb, ub);
  permuted_substitution(f.F, f.indx.get_v(), reinterpret_cast<const double*>(b.get_va()), y.get_v(),
                        reinterpret_cast<double*>(x.get_va()));
  if (derivatives_recorded()) {
    solve_record.save(log_det, sign, y, y, x, x, f.indx, f.indx, a, f.F, b);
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
  const auto [l, s, y, y_position, x, x_position, indx, indx_position, A, F, b] = solve_record.restore();
  const double dl = restore_prevariable_derivative(l);
  // The sign carries no derivative; its adjoint is cleared as the assignment
  // of a constant would clear it.
  restore_prevariable_derivative(s);
  const int lb = F.lb;
  const int ub = F.ub;
  const std::size_t n = length(lb, ub);
  double* const dx = scratch<double, solve_scratch, 0>(n) - lb;
  double* const dy = scratch<double, solve_scratch, 1>(n) - lb;
  for (int i = lb; i <= ub; ++i) {
    dx[i] = x_position.va[i].x;
    x_position.va[i].x = 0.0;
  }
  std::fill(dy + lb, dy + ub + 1, 0.0);
  double* const* const dF = zeroed_factor_adjoints(lb, ub);
  add_back_substitution_adjoint(F, x, dx, dy, dF);
  // What stays in dy(i) is the adjoint of b(indx(i)).
  add_forward_substitution_adjoint(F, lb, y, dy, dF);
  for (int i = lb; i <= ub; ++i) b.va[indx[i]].x += dy[i];
  for (int j = lb; j <= ub; ++j) dF[j][j] += dl / F.rows[j][j];
  add_decomposition_adjoint(F, dF, indx, A);
}
