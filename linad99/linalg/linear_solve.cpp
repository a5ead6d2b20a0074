// Constant linear solves: the checks, one decomposition of a square copy,
// then one permuted substitution per right-hand side.
#include "linalg/linear_solve.hpp"

#include <limits>

#include "engine/exit_hooks.hpp"
#include "linalg/lu_block.hpp"
#include "linalg/square_shape.hpp"

namespace {

constexpr singular_rule solve_rule{singular_matrix_text, true, std::numeric_limits<double>::infinity()};
const char mismatch_text[] = " Incompatible vector and matrix sizes in solve \n";

// The factors of a, log |det a| and its sign.
struct factors {
  square_factors f;
  double log_det = 0.0;
  double sign = 1.0;
};

// True when a may be factored; false (after the message and the exit hook)
// when it is not square.
bool square_for_solve(const dmatrix& a) {
  if (has_square_index_range(a) && holds_first_row_square(a)) return true;
  ad_fatal("Error matrix not square in solve()\n", 1);
  return false;
}

// Factors a (known square and not empty) into f; false when a is singular
// and the exit hook returned.
bool factor(const dmatrix& a, factors& f) {
  f.f = factor_square(a.colmin(), a.colmax(), [&a](int i, int j) { return a.elem(i, j); }, solve_rule);
  if (f.f.outcome.ended) return false;
  int sign = f.f.d < 0.0 ? -1 : 1;
  f.log_det = log_abs_pivots(f.f, sign);
  f.sign = sign;
  return true;
}

bool holds(const dvector& b, int lb, int ub) { return b.indexmin() <= lb && b.indexmax() >= ub; }

}  // namespace

dvector solve(const dmatrix& a, const dvector& b, double& log_det, double& sign) {
  log_det = 0.0;
  sign = 1.0;
  if (!square_for_solve(a) || has_no_rows(a) || a.colmax() < a.colmin()) return dvector();
  if (!holds(b, a.colmin(), a.colmax())) {
    ad_fatal(mismatch_text, 1);
    return dvector();
  }
  factors f;
  if (!factor(a, f)) return dvector();
  log_det = f.log_det;
  sign = f.sign;
  dvector y(f.f.lb, f.f.ub);
  dvector x(f.f.lb, f.f.ub);
  permuted_substitution(f.f, b.get_v(), y.get_v(), x.get_v());
  return x;
}

dvector solve(const dmatrix& a, const dvector& b) {
  double log_det;
  double sign;
  return solve(a, b, log_det, sign);
}

dvector csolve(const dmatrix& a, const dvector& b) { return solve(a, b); }

dmatrix solve(const dmatrix& a, const dmatrix& b, double, double& sign) {
  sign = 1.0;
  if (!square_for_solve(a) || has_no_rows(a) || a.colmax() < a.colmin()) return dmatrix();
  const int lb = a.colmin();
  const int ub = a.colmax();
  const bool b_has_rows = !has_no_rows(b) && b.rowmin() <= lb && b.rowmax() >= ub;
  if (!b_has_rows) {
    ad_fatal(mismatch_text, 1);
    return dmatrix();
  }
  const int c1 = b.colmin();
  const int c2 = b.colmax();
  for (int i = lb; i <= ub; ++i) {
    if (b.elem(i).indexmin() > c1 || b.elem(i).indexmax() < c2) {
      ad_fatal(mismatch_text, 1);
      return dmatrix();
    }
  }
  factors f;
  if (!factor(a, f)) return dmatrix();
  sign = f.sign;
  dmatrix x(lb, ub, c1, c2);
  dvector column(lb, ub);
  dvector y(lb, ub);
  dvector solution(lb, ub);
  for (int k = c1; k <= c2; ++k) {
    for (int l = lb; l <= ub; ++l) column.elem(l) = b.elem(l, k);
    permuted_substitution(f.f, column.get_v(), y.get_v(), solution.get_v());
    for (int i = lb; i <= ub; ++i) x.elem(i, k) = solution.elem(i);
  }
  return x;
}

dmatrix solve(const dmatrix& a, const dmatrix& b) {
  double sign;
  return solve(a, b, 0.0, sign);
}
