// Crout LU solve of df1b2 matrices with the log-determinant and its sign.
#include "linear_algebra/df1b2_linear_solve.hpp"

#include <cmath>
#include <iostream>

#include "arith/elementary_functions.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "containers/dvector.hpp"
#include "containers/ivector.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// The factors of P M = L U in one matrix (L unit lower), the row order indx
// and the sign of the permutation.
struct lu_factors {
  df1b2matrix bb;
  // Element i names the row of M that ended up as row i of bb.
  ivector indx;
  double sign = 1.0;
};

// Works column by column: entries above the diagonal become U, those on and below it are reduced
// the same way, and the one largest relative to its row's scale is swapped up as the pivot before
// the rest are divided by it. For M = [1 2; 3 4] the scales are 1/2 and 1/4, so the first column
// offers 0.5 and 0.75 and the rows swap: bb = [3 4; 1/3 2/3], indx = (2, 1), sign = -1.
lu_factors crout_decomposition(const df1b2matrix& M) {
  const int lb = M.rowmin();
  const int ub = M(lb).indexmax();
  if (lb != M(lb).indexmin()) ad_fatal("Error matrix not square in solve()\n", 1);
  lu_factors f{df1b2matrix(lb, ub, lb, ub), ivector(lb, ub)};
  df1b2matrix& bb = f.bb;
  bb = M;
  for (int i = lb; i <= ub; ++i) f.indx(i) = i;
  df1b2vector vv(lb, ub);
  df1b2variable big, dum, sum, t;
  for (int i = lb; i <= ub; ++i) {
    big = 0.0;
    for (int j = lb; j <= ub; ++j) {
      t = fabs(bb(i, j));
      if (*t.u > *big.u) big = t;
    }
    if (*big.u == 0.0) std::cerr << "Error in matrix inverse -- matrix singular in inv(df1b2matrix)\n";
    vv(i) = 1.0 / big;
  }
  for (int j = lb; j <= ub; ++j) {
    // Ascending i matters: entry i uses bb(k, j) for k < i, which must already be final entries of
    // U.
    for (int i = lb; i < j; ++i) {
      sum = bb(i, j);
      for (int k = lb; k < i; ++k) sum -= bb(i, k) * bb(k, j);
      bb(i, j) = sum;
    }
    int imax = j;
    big = 0.0;
    for (int i = j; i <= ub; ++i) {
      sum = bb(i, j);
      for (int k = lb; k < j; ++k) sum -= bb(i, k) * bb(k, j);
      bb(i, j) = sum;
      dum = vv(i) * fabs(sum);
      // With >= a tie goes to the later row.
      if (*dum.u >= *big.u) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      // The full row moves, including the multipliers already stored left of column j, so that L
      // stays matched to the new row order.
      for (int k = lb; k <= ub; ++k) {
        dum = bb(imax, k);
        bb(imax, k) = bb(j, k);
        bb(j, k) = dum;
      }
      f.sign = -f.sign;
      // Row j is finished after this column and needs no scale again, so only the old row j's
      // scale moves down with its row.
      vv(imax) = vv(j);
      std::swap(f.indx(imax), f.indx(j));
    }
    // Keeps the divisions by this pivot away from 0 and its logarithm finite; it adds log 1e-20,
    // about -46.05, to ln_det and counts as positive.
    if (*bb(j, j).u == 0.0) bb(j, j) = 1e-20;
    if (j < ub) {
      dum = 1.0 / bb(j, j);
      for (int i = j + 1; i <= ub; ++i) bb(i, j) = bb(i, j) * dum;
    }
  }
  return f;
}

// ln_det := sum log |U(i, i)|, sign := the permutation's sign times the
// signs of the diagonal.
void log_determinant(const lu_factors& f, df1b2variable& ln_det, double& sign) {
  const df1b2matrix& bb = f.bb;
  const int lb = bb.rowmin(), ub = bb.rowmax();
  sign = f.sign;
  df1b2vector rowdet(lb, ub);
  rowdet(lb) = log(fabs(bb(lb, lb)));
  // The logarithm takes the absolute value, so a negative diagonal value is counted here instead.
  // For [1 2; 3 4], ln_det = log 3 + log 2/3 = log 2 and sign stays -1, matching det = -2.
  if (*bb(lb, lb).u < 0.0) sign = -sign;
  for (int i = lb + 1; i <= ub; ++i) {
    rowdet(i) = rowdet(i - 1) + log(fabs(bb(i, i)));
    if (*bb(i, i).u < 0.0) sign = -sign;
  }
  ln_det = rowdet(ub);
}

// x with L U x = c, c the permuted right-hand side.
df1b2vector substitute(const lu_factors& f, df1b2vector& c) {
  const df1b2matrix& bb = f.bb;
  const int lb = bb.rowmin(), ub = bb.rowmax();
  df1b2variable sum;
  // Forward pass, overwriting c from the top; L's unit diagonal is not stored, so nothing is
  // divided.
  for (int i = lb; i <= ub; ++i) {
    sum = c(i);
    for (int k = lb; k < i; ++k) sum -= bb(i, k) * c(k);
    c(i) = sum;
  }
  df1b2vector x(lb, ub);
  // Backward pass: row i needs the x(k) with k > i, hence the descending order.
  for (int i = ub; i >= lb; --i) {
    sum = c(i);
    for (int k = i + 1; k <= ub; ++k) sum -= bb(i, k) * x(k);
    x(i) = sum / bb(i, i);
  }
  return x;
}

// c(iindx(k)) := b(k), iindx the inverse of the row order.
template <class Vector>
df1b2vector permuted(const lu_factors& f, const Vector& b) {
  const int lb = f.indx.indexmin(), ub = f.indx.indexmax();
  ivector iindx(lb, ub);
  // With indx = (2, 1) and b = (5, 11), c becomes (11, 5); for [1 2; 3 4] substitute then reduces
  // it to (11, 4/3) and returns x = (1, 2).
  for (int j = lb; j <= ub; ++j) iindx(f.indx(j)) = j;
  df1b2vector c(lb, ub);
  for (int k = lb; k <= ub; ++k) c(iindx(k)) = b(k);
  return c;
}

// One factorisation serves both the determinant and the solution; Vector is dvector or
// df1b2vector.
template <class Vector>
df1b2vector lu_solve(const df1b2matrix& M, const Vector& b, df1b2variable& ln_det, double& sign) {
  const lu_factors f = crout_decomposition(M);
  log_determinant(f, ln_det, sign);
  df1b2vector c = permuted(f, b);
  return substitute(f, c);
}

}  // namespace

df1b2vector solve(const df1b2matrix& M, const dvector& b, df1b2variable& ln_det, double& sign) {
  return lu_solve(M, b, ln_det, sign);
}

df1b2vector solve(const df1b2matrix& M, const df1b2vector& b, df1b2variable& ln_det, double& sign) {
  return lu_solve(M, b, ln_det, sign);
}

// The determinant is still computed and recorded, then dropped with the locals.
df1b2vector solve(const df1b2matrix& M, const dvector& b) {
  df1b2variable ln_det;
  double sign;
  return solve(M, b, ln_det, sign);
}

df1b2vector solve(const df1b2matrix& M, const df1b2vector& b) {
  df1b2variable ln_det;
  double sign;
  return solve(M, b, ln_det, sign);
}

// Takes the same path as solve; the starting 0.0 is overwritten by log_determinant.
df1b2vector csolve(const df1b2matrix& M, const dvector& b) {
  df1b2variable ln_det(0.0);
  double sign;
  return solve(M, b, ln_det, sign);
}

df1b2vector csolve(const df1b2matrix& M, const df1b2vector& b) {
  df1b2variable ln_det(0.0);
  double sign;
  return solve(M, b, ln_det, sign);
}
