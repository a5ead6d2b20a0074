// The recorded log-determinant through the Cholesky factor. The forward
// step factors the input's cell values into a buffer that only grows, saves
// the values and the positions and pushes one entry naming the result; the
// routine seeds the diagonal of the factor's adjoints from the result's
// adjoint and runs the adjoint of the factorisation into the input's cells.
#include "linalg/dvar_cholesky_log_determinant.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

#include "arith/scalar_functions.hpp"
#include "engine/exit_hooks.hpp"
#include "linalg/cholesky_steps.hpp"
#include "linalg/dvar_cholesky_steps.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace dvar_cholesky;

namespace {

constexpr record log_det_record{"ps", scalar_position, "rt", values, "pl", variable_matrix_position, "pa"};

const char* const later_pivot_text = "Error matrix not positive definite in ln_det_choleski\n";

// The factor's storage in the forward step: n x n, the factor's rows one
// after the other.
double* factor_storage(int n) {
  static std::vector<double> l;
  const std::size_t size = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  if (l.size() < size) l.resize(size);
  return l.data();
}

// log det of m's values under the pivot rule, or nothing when it refuses a
// pivot. A 1 x 1 matrix is taken as recorded scalars; others are recorded
// as one entry.
template <class Pivot>
bool log_det(const dvar_matrix& m, const Pivot& pivot, dvariable& result) {
  const int n = checked_order(m);
  if (n == 0) {
    result = nograd_assign(0.0);
    return true;
  }
  const int r0 = m.rowmin(), c0 = m.colmin();
  if (n == 1) {
    // The element is the first pivot, so a value <= 0 (whose logarithm would
    // be meaningless) is refused like one.
    if (!pivot.accept(0, value(m(r0, c0)))) return false;
    result = log(m(r0, c0));
    return true;
  }
  double* const l = factor_storage(n);
  const auto l_row = [l, n](int i) { return l + static_cast<std::size_t>(i) * n; };
  if (cholesky_steps::factor(n, cell_rows{m, r0, c0}, l_row, 1.0, pivot) < n) return false;
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += std::log(l_row(i)[i]);
  value(result) = 2.0 * s;
  if (recording_derivatives()) {
    log_det_record.save(result, m, m);
    // The entry names the result's slot, so a sweep whose last entry this is seeds it.
    record_entry(df_ln_det_choleski, &result.v->x);
  }
  return true;
}

}  // namespace

// z = log det M = 2 sum_i log L(i, i), L L' = M
// dz/dL(i, i) = 2 / L(i, i), carried to M by the adjoint of the factorisation
dvariable ln_det_choleski(const dvar_matrix& m) {
  dvariable z;
  log_det(m, cholesky_steps::fatal_pivot{not_positive_text, later_pivot_text}, z);
  return z;
}

dvariable ln_det_choleski_error(const dvar_matrix& m, int& ierr) {
  ierr = 0;
  dvariable z;
  if (!log_det(m, cholesky_steps::refused_pivot{}, z)) {
    ierr = 1;
    return dvariable(0.0);
  }
  return z;
}

void df_ln_det_choleski() {
  const auto [zpos, m, mpos] = log_det_record.restore();
  const double d = restore_prevariable_derivative(zpos);
  const recomputed_factor f(m, mpos, nullptr);
  const int n = f.order();
  double* const* const dl = recomputed_factor::zero_rows(n);
  for (int i = 0; i < n; ++i) dl[i][i] = (2.0 * d) / f.diagonal(i);
  f.add_adjoint(dl);
}
