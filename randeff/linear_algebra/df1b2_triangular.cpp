// Log-determinant, triangular solves and Cholesky factor of df1b2 matrices.
#include "linear_algebra/df1b2_triangular.hpp"

#include <string>

#include "arith/elementary_functions.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"

// Computes with lower-triangular matrices held as df1b2 values, by plain loops over their
// elements. choleski_decomp produces a factor L; the forward solve followed by the transposed
// solve then gives x with L L' x = y, and twice the log-determinant of L is that of L L'. The
// functions share no state and return new objects. Size and positivity checks go through ad_fatal
// before the values concerned are used.
df1b2variable lower_triangular_ln_det(const df1b2matrix& L, int& sgn) {
  sgn = 1;
  df1b2variable result(0.0);
  for (int i = L.rowmin(); i <= L.rowmax(); ++i) {
    if (*L(i, i).u > 0.0) {
      result += log(L(i, i));
    } else {
      // For a diagonal of 2 and -3 the sum is log 2 + log 3 = log 6 and sgn ends at -1.
      sgn = -sgn;
      result += log(-1.0 * L(i, i));
    }
  }
  return result;
}

df1b2variable lower_triangular_ln_det(const df1b2matrix& L) {
  int sgn;
  return lower_triangular_ln_det(L, sgn);
}

namespace {

// Compares y with L's row bounds only; the column bounds are taken to be the same.
void check_sizes(const df1b2matrix& L, const df1b2vector& y, const char* message) {
  if (L.rowmin() != y.indexmin() || L.rowmax() != y.indexmax()) ad_fatal(std::string(message) + "\n", 1);
}

}  // namespace

df1b2vector lower_triangular_solve(const df1b2matrix& L, const df1b2vector& y) {
  check_sizes(L, y, " Incompatible vector and matrix sizes in solve ");
  const int lb = L.rowmin(), ub = L.rowmax();
  df1b2vector x(lb, ub);
  x(lb) = y(lb) / L(lb, lb);
  // Row i needs x(lb) to x(i - 1), so the rows go downwards; the first row has no such terms and
  // is done above.
  for (int i = lb + 1; i <= ub; ++i) {
    df1b2variable sum(0.0);
    for (int k = lb; k < i; ++k) sum += L(i, k) * x(k);
    x(i) = (y(i) - sum) / L(i, i);
  }
  return x;
}

// Reads L(k, i) down column i, so the transpose is never formed; the rows go upwards because x(i)
// depends on the later elements.
df1b2vector lower_triangular_solve_trans(const df1b2matrix& L, const df1b2vector& y) {
  check_sizes(L, y, "incompatible size in solve_trans");
  const int lb = L.rowmin(), ub = L.rowmax();
  df1b2vector x(lb, ub);
  for (int i = ub; i >= lb; --i) {
    df1b2variable sum(0.0);
    for (int k = i + 1; k <= ub; ++k) sum += L(k, i) * x(k);
    x(i) = (y(i) - sum) / L(i, i);
  }
  return x;
}

namespace {

void require_positive(const df1b2variable& v) {
  if (*v.u <= 0.0) ad_fatal("Error matrix not positive definite in choleski_decomp\n", 1);
}

}  // namespace

// Builds L row by row and reads only M's lower triangle. For M = [4 2; 2 5]: L(1, 1) = 2, L(2, 1)
// = 2 / 2 = 1, the reduced diagonal is 5 - 1 = 4 and L(2, 2) = 2.
df1b2matrix choleski_decomp(const df1b2matrix& M) {
  const int lb = M.rowmin(), n = M.rowmax();
  if (lb != M(lb).indexmin())
    ad_fatal(
        "minimum row and column inidices must equal 1 in df1b2matrix choleski_decomp(const df1b2matrix& MM)\n", 1);
  if (M(lb).indexmax() != n)
    ad_fatal("Error in df1b2matrix choleski_decomp(const df1b2matrix& MM) Matrix not square\n", 1);
  df1b2matrix L(lb, n, lb, n);
  // The loops below write only on and under the diagonal, so the zeros above it come from here.
  L.initialize();
  df1b2variable tmp;
  require_positive(M(lb, lb));
  L(lb, lb) = sqrt(M(lb, lb));
  for (int i = lb + 1; i <= n; ++i) L(i, lb) = M(i, lb) / L(lb, lb);
  for (int i = lb + 1; i <= n; ++i) {
    for (int j = lb + 1; j < i; ++j) {
      tmp = M(i, j);
      for (int k = lb; k < j; ++k) tmp -= L(i, k) * L(j, k);
      L(i, j) = tmp / L(j, j);
    }
    tmp = M(i, i);
    for (int k = lb; k < i; ++k) tmp -= L(i, k) * L(i, k);
    // The test is on the reduced diagonal, not on M(i, i): [1 2; 2 1] fails here with 1 - 4 = -3.
    require_positive(tmp);
    L(i, i) = sqrt(tmp);
  }
  return L;
}
