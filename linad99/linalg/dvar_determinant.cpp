// The determinant pair of variable matrices. Both save the same items (the
// log-determinant's parity is not read), so one record serves them; their
// routines differ only in how the result's adjoint reaches the pivots.
#include "linalg/dvar_determinant.hpp"

#include <limits>

#include "engine/exit_hooks.hpp"
#include "linalg/dvar_lu_factors.hpp"
#include "linalg/square_shape.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace lu_factors;

namespace {

constexpr record determinant_record{"PLACE7", values, integer_vector_position, "PLACE3", matrix_cells,
                                    "PLACE2b", scalar_position, "PLACE2", factors, number, "PLACE0"};

constexpr singular_rule det_rule{singular_matrix_text, false, std::numeric_limits<double>::infinity()};
constexpr singular_rule ln_det_rule{"Error in matrix inverse -- matrix singular in inv(dvar_matrix)\n",
                                    false, 1e-10};

// False, after the message and the exit hook, for a matrix that is not square.
bool square_for_det(const dvar_matrix& m) {
  if (has_square_index_range(m) && holds_first_row_square(m)) return true;
  ad_fatal("Error matrix not square in det()\n", 1);
  return false;
}

// The reverse sweep's buffer.
struct determinant_scratch;

bool is_empty(const factored& f) { return f.ub < f.lb; }

// The result holding value, with the items and the entry of routine.
dvariable recorded_result(double value, const dvar_matrix& m, const factored& f, void (*routine)()) {
  // Built in place and returned as the one named result, so no copy (which
  // would record an assignment) is made.
  dvariable z = nograd_assign(value);
  if (derivatives_recorded()) {
    determinant_record.save(f.indx, f.indx, m, z, f.F, f.d);
    // The entry names the result's slot, so a sweep whose last entry this
    // is seeds the result.
    record_entry(routine, &z.v->x);
  }
  return z;
}

}  // namespace

// det = d prod_j F(j,j)
// d det / dF(j,j) = d prod_{k != j} F(k,k), then through the factors
dvariable det(const dvar_matrix& m) {
  if (!square_for_det(m)) return nograd_assign(0.0);
  const factored f = factor_values(m, det_rule);
  if (is_empty(f)) return nograd_assign(1.0);
  double product = f.d * f.F.elem(f.lb, f.lb);
  for (int j = f.lb + 1; j <= f.ub; ++j) product *= f.F.elem(j, j);
  return recorded_result(product, m, f, df_xdet);
}

void df_xdet() {
  const auto [indx, indx_position, A, z, F, d] = determinant_record.restore();
  const double dz = restore_prevariable_derivative(z);
  const int lb = F.lb;
  const int ub = F.ub;
  // The running products of the forward step, formed again in its order.
  double* const part = scratch<double, determinant_scratch>(length(lb, ub)) - lb;
  part[lb] = d * F.rows[lb][lb];
  for (int j = lb + 1; j <= ub; ++j) part[j] = part[j - 1] * F.rows[j][j];
  double* const* const dF = zeroed_factor_adjoints(lb, ub);
  double dpart = dz;
  for (int j = ub; j > lb; --j) {
    dF[j][j] += dpart * part[j - 1];
    dpart *= F.rows[j][j];
  }
  dF[lb][lb] += d * dpart;
  add_decomposition_adjoint(F, dF, indx, A);
}

// l = sum_j log |F(j,j)|
// dl / dF(j,j) = 1 / F(j,j) for either sign, then through the factors
dvariable ln_det(const dvar_matrix& m, int& sign) {
  if (!square_for_det(m)) return nograd_assign(0.0);
  const factored f = factor_values(m, ln_det_rule);
  if (is_empty(f)) return nograd_assign(0.0);
  if (f.d < 0.0) sign = -sign;
  const double sum = lu_log_abs_pivots(f.F, sign);
  if (f.outcome.zero_row) sign = -1;
  return recorded_result(sum, m, f, df_xldet);
}

dvariable ln_det(const dvar_matrix& m) {
  int sign = 1;
  return ln_det(m, sign);
}

void df_xldet() {
  const auto [indx, indx_position, A, z, F, d] = determinant_record.restore();
  const double dz = restore_prevariable_derivative(z);
  double* const* const dF = zeroed_factor_adjoints(F.lb, F.ub);
  for (int j = F.lb; j <= F.ub; ++j) dF[j][j] += dz / F.rows[j][j];
  add_decomposition_adjoint(F, dF, indx, A);
}
