// The recorded Cholesky factorisations of variable matrices. The forward
// step factors the input's cell values straight into the cells of the
// result (nothing recorded for them), saves the input's values and the two
// positions, and pushes one entry; the derivative routine recomputes the
// factor from the saved values, takes the result's adjoints where they lie
// and runs the adjoint of the factorisation into the input's cells.
#include "linalg/dvar_cholesky.hpp"

#include "arith/dvar_matrix_products.hpp"
#include "arith/dvar_matrix_reshaping.hpp"
#include "arith/scalar_functions.hpp"
#include "engine/exit_hooks.hpp"
#include "linalg/cholesky_steps.hpp"
#include "linalg/dvar_cholesky_steps.hpp"
#include "recording/record.hpp"

using namespace recording;
using namespace dvar_cholesky;

namespace {

// What the reverse needs: the positions of the result (and of the penalty
// variable, with eps, for the floored form), the input's values and position.
constexpr record factor_record{
    "rs", variable_matrix_position, "rt", values, "rl", variable_matrix_position, "ro"};
constexpr record floored_record{
    "qs", scalar_position, number, variable_matrix_position, values, "rl", variable_matrix_position, "lo"};

// The n x n factor of m's values under the pivot rule, over m's origins and
// zero above the diagonal.
template <class Pivot>
dvar_matrix factored(const dvar_matrix& m, int n, const Pivot& pivot) {
  const int r0 = m.rowmin(), c0 = m.colmin();
  dvar_matrix l(r0, r0 + n - 1, c0, c0 + n - 1);
  const cell_rows l_rows{l, r0, c0};
  for (int i = 0; i < n; ++i) {
    double* const row = l_rows(i);
    for (int j = 0; j < n; ++j) row[j] = 0.0;
  }
  cholesky_steps::factor(n, cell_rows{m, r0, c0}, l_rows, 1.0, pivot);
  return l;
}

}  // namespace

// L L' = M, L lower triangular
// dL = adjoint of the factorisation (dvar_cholesky_steps.cpp), dM above the diagonal = 0
dvar_matrix choleski_decomp(const dvar_matrix& m) {
  const int n = checked_order(m);
  if (n == 0) return dvar_matrix();
  const int r0 = m.rowmin(), c0 = m.colmin();
  if (n == 1) {
    if (m(r0, c0) <= 0.0) {
      ad_fatal(not_positive_text, 1);
      return dvar_matrix();
    }
    dvar_matrix l(r0, r0, c0, c0);
    l(r0, c0) = sqrt(m(r0, c0));
    return l;
  }
  dvar_matrix l = factored(m, n, cholesky_steps::fatal_pivot{not_positive_text, not_positive_text});
  if (recording_derivatives()) {
    factor_record.save(l, m, m);
    record_entry(dfcholeski_decomp);
  }
  return l;
}

void dfcholeski_decomp() {
  const auto [lpos, m, mpos] = factor_record.restore();
  const recomputed_factor f(m, mpos, nullptr);
  f.add_adjoint(recomputed_factor::rows_of(lpos, f.order()));
  clear_cells(lpos);
}

// L L' = M with each pivot p replaced by q = posfun(p, eps, pen); pen = sum of the charges
// dL as above through dq/dp = dfposfun(p, eps), and d(pen)/dp = dfposfun1(p, eps)
dvar_matrix choleski_decomp_positive(const dvar_matrix& m, double eps, dvariable& fpen) {
  const int n = checked_order(m);
  double pen = 0.0;
  dvar_matrix l = n == 0 ? dvar_matrix() : factored(m, n, smooth_floor{eps, &pen});
  value(fpen) = pen;
  if (n > 0 && recording_derivatives()) {
    floored_record.save(fpen, eps, l, m, m);
    // The entry names the penalty's slot, so a sweep whose last entry this is seeds it.
    record_entry(dfcholeski_decomp_positive, &fpen.v->x);
  }
  return l;
}

void dfcholeski_decomp_positive() {
  const auto [fpos, eps, lpos, m, mpos] = floored_record.restore();
  const floor_adjoint floor{eps, restore_prevariable_derivative(fpos)};
  const recomputed_factor f(m, mpos, &floor);
  f.add_adjoint(recomputed_factor::rows_of(lpos, f.order()));
  clear_cells(lpos);
}

dvar_matrix positive_definite_matrix(const dvar_matrix& m, double eps, dvariable& fpen) {
  const dvar_matrix l = choleski_decomp_positive(m, eps, fpen);
  return l * trans(l);
}
