// The decomposition and back-substitution of variable matrices in recorded
// scalar operations. The pivot search compares values only: the row scales
// and scaled candidates decide which row becomes the pivot row and reach no
// result through arithmetic, so they are computed on doubles.
#include "linalg/dvar_lu_decomposition.hpp"

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "arith/scalar_arithmetic.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/return_arrays.hpp"
#include "linalg/lu_decomposition.hpp"
#include "linalg/lu_argument_checks.hpp"
#include "linalg/square_shape.hpp"

void ludcmp(const dvar_matrix& a, ivector& indx, prevariable& d) {
  if (!lu_arguments_fit(a, indx, "ludcmp")) return;
  d = 1.0;
  if (has_no_rows(a) || a.colmax() < a.colmin()) return;
  const int lb = a.colmin();
  const int ub = a.colmax();
  RETURN_ARRAYS_INCREMENT();
  std::vector<double> scale_storage(static_cast<std::size_t>(ub - lb) + 1);
  double* const scale = scale_storage.data() - lb;
  for (int i = lb; i <= ub; ++i) {
    double big = 0.0;
    for (int j = lb; j <= ub; ++j) {
      const double t = std::fabs(value(a(i, j)));
      if (t > big) big = t;
    }
    if (big == 0.0) std::cerr << singular_matrix_text;
    scale[i] = 1.0 / big;
  }
  dvariable sum;
  for (int j = lb; j <= ub; ++j) {
    for (int i = lb; i < j; ++i) {
      sum = a(i, j);
      for (int k = lb; k < i; ++k) sum -= a(i, k) * a(k, j);
      a(i, j) = sum;
    }
    // When no candidate qualifies (a row of zeros makes every scaled
    // candidate not a number) the column keeps its own row, so no row
    // outside lb..ub and no finished row above j is ever exchanged.
    int imax = j;
    double big = 0.0;
    for (int i = j; i <= ub; ++i) {
      sum = a(i, j);
      for (int k = lb; k < j; ++k) sum -= a(i, k) * a(k, j);
      a(i, j) = sum;
      // >= lets a later row win a tie and a candidate of 0 qualify while big
      // is still 0; a value that is not a number never qualifies.
      const double dum = scale[i] * std::fabs(value(sum));
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      dvariable dum;
      for (int k = lb; k <= ub; ++k) {
        dum = a(imax, k);
        a(imax, k) = a(j, k);
        a(j, k) = dum;
      }
      d = -1.0 * d;
      scale[imax] = scale[j];
    }
    indx(j) = imax;
    if (value(a(j, j)) == 0.0) a(j, j) = 1e-50;
    if (j != ub) {
      const dvariable dum = 1.0 / a(j, j);
      for (int i = j + 1; i <= ub; ++i) a(i, j) *= dum;
    }
  }
  RETURN_ARRAYS_DECREMENT();
}

void lubksb(dvar_matrix a, const ivector& indx, dvar_vector b) {
  if (!lu_arguments_fit(a, indx, "lubksb") || !lu_arguments_fit(a, b, "lubksb")) return;
  if (has_no_rows(a) || a.colmax() < a.colmin()) return;
  const int lb = a.colmin();
  const int ub = a.colmax();
  RETURN_ARRAYS_INCREMENT();
  // The forward pass skips the leading zeros of the permuted right-hand side:
  // the sums start at ii, the first index whose value was not zero.
  bool nonzero_seen = false;
  int ii = lb;
  dvariable sum;
  for (int i = lb; i <= ub; ++i) {
    const int p = indx(i);
    sum = b(p);
    b(p) = b(i);
    if (nonzero_seen) {
      for (int j = ii; j < i; ++j) sum -= a(i, j) * b(j);
    } else if (value(sum) != 0.0) {
      ii = i;
      nonzero_seen = true;
    }
    b(i) = sum;
  }
  for (int i = ub; i >= lb; --i) {
    sum = b(i);
    for (int j = i + 1; j <= ub; ++j) sum -= a(i, j) * b(j);
    b(i) = sum / a(i, i);
  }
  RETURN_ARRAYS_DECREMENT();
}
