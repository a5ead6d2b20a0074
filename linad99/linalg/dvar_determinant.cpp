// The determinant pair of variable matrices. Both save the same items (the
// log-determinant's parity is not read), so one record serves them; their
// routines differ only in the multiple of A^-T the matrix's adjoint gains.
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

bool is_empty(const factored& f) { return f.f.size() == 0; }

// The result holding value, with the items and the entry of routine.
dvariable recorded_result(double value, const dvar_matrix& m, const factored& f, void (*routine)()) {
  // Built in place and returned as the one named result, so no copy (which
  // would record an assignment) is made.
  dvariable z = nograd_assign(value);
  if (derivatives_recorded()) {
    determinant_record.save(f.indx, f.indx, m, z, values_of(f.f), f.f.d);
    // The entry names the result's slot, so a sweep whose last entry this
    // is seeds the result.
    record_entry(routine, &z.v->x);
  }
  return z;
}

// The product of the pivots in the order of the forward step, so that the
// reverse sees the determinant the forward step returned.
double signed_product(const square_values& F, double d) {
  const std::size_t n = length(F.lb, F.ub);
  double product = d * F.data[0];
  for (std::size_t j = 1; j < n; ++j) product *= F.data[j * n + j];
  return product;
}

}  // namespace

// det = d prod_j F(j,j)
// d det / dA = det A^-T
dvariable det(const dvar_matrix& m) {
  if (!square_for_det(m)) return nograd_assign(0.0);
  const factored f = factor_values(m, det_rule);
  if (is_empty(f)) return nograd_assign(1.0);
  return recorded_result(signed_product(values_of(f.f), f.f.d), m, f, df_xdet);
}

void df_xdet() {
  const auto [indx, indx_position, A, z, F, d] = determinant_record.restore();
  const double dz = restore_prevariable_derivative(z);
  add_inverse_transpose(dz * signed_product(F, d), F, indx, A);
}

// l = sum_j log |F(j,j)|
// dl / dA = A^-T
dvariable ln_det(const dvar_matrix& m, int& sign) {
  if (!square_for_det(m)) return nograd_assign(0.0);
  const factored f = factor_values(m, ln_det_rule);
  if (is_empty(f)) return nograd_assign(0.0);
  if (f.f.d < 0.0) sign = -sign;
  const double sum = log_abs_pivots(f.f, sign);
  if (f.f.outcome.zero_row) sign = -1;
  return recorded_result(sum, m, f, df_xldet);
}

dvariable ln_det(const dvar_matrix& m) {
  int sign = 1;
  return ln_det(m, sign);
}

void df_xldet() {
  const auto [indx, indx_position, A, z, F, d] = determinant_record.restore();
  add_inverse_transpose(restore_prevariable_derivative(z), F, indx, A);
}
