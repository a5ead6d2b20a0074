// Crout's LU decomposition in its variants and the back-substitution. The
// variants share one elimination and differ only in the pivot record they
// keep, the value that replaces an exact zero pivot and what a singular
// matrix does; every sum runs in increasing index order.
#include "linalg/lu_decomposition.hpp"

#include <cmath>
#include <iostream>
#include <limits>

#include "engine/exit_hooks.hpp"
#include "linalg/lu_argument_checks.hpp"
#include "linalg/lu_pivot_rules.hpp"
#include "linalg/square_shape.hpp"

namespace {

enum class pivot_record { swaps, permutation };

constexpr double infinite_scale = std::numeric_limits<double>::infinity();

struct crout_variant {
  pivot_record record;
  double tiny_pivot;
  lu_pivot_rules::zero_row_rule zero_row;
};

lu_outcome crout(dmatrix& a, ivector& indx, double& d, const crout_variant& variant) {
  lu_outcome outcome;
  d = 1.0;
  if (has_no_rows(a)) return outcome;
  const int lb = a(a.rowmin()).indexmin();
  const int ub = a(a.rowmin()).indexmax();
  if (variant.record == pivot_record::permutation) {
    for (int i = lb; i <= ub; ++i) indx(i) = i;
  }
  dvector vv(lb, ub);
  for (int i = lb; i <= ub; ++i) {
    double big = 0.0;
    for (int j = lb; j <= ub; ++j) {
      const double t = std::fabs(a(i, j));
      if (t > big) big = t;
    }
    if (!lu_pivot_rules::row_scale(big, variant.zero_row, d, outcome, vv(i))) return outcome;
  }
  for (int j = lb; j <= ub; ++j) {
    for (int i = lb; i < j; ++i) {
      double sum = a(i, j);
      for (int k = lb; k < i; ++k) sum -= a(i, k) * a(k, j);
      a(i, j) = sum;
    }
    // When no candidate qualifies (a zero row makes every scaled candidate
    // not a number) the column keeps its own row: no row outside lb..ub and
    // no finished row above j is ever exchanged.
    int imax = j;
    double big = 0.0;
    for (int i = j; i <= ub; ++i) {
      double sum = a(i, j);
      for (int k = lb; k < j; ++k) sum -= a(i, k) * a(k, j);
      a(i, j) = sum;
      // >= lets a later row win a tie, and a candidate of 0 qualify while
      // big is still 0; a value that is not a number never qualifies.
      const double dum = vv(i) * std::fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = lb; k <= ub; ++k) {
        const double t = a(imax, k);
        a(imax, k) = a(j, k);
        a(j, k) = t;
      }
      d = -d;
      vv(imax) = vv(j);
      if (variant.record == pivot_record::permutation) {
        const int t = indx(imax);
        indx(imax) = indx(j);
        indx(j) = t;
      }
    }
    if (variant.record == pivot_record::swaps) indx(j) = imax;
    if (!lu_pivot_rules::replace_zero_pivot(a(j, j), variant.tiny_pivot, variant.zero_row.singular, outcome)) {
      return outcome;
    }
    if (j != ub) {
      const double dum = 1.0 / a(j, j);
      for (int i = j + 1; i <= ub; ++i) a(i, j) *= dum;
    }
  }
  return outcome;
}

// A row of zeros reports the singular matrix and goes on, its scale infinite.
constexpr singular_rule report_and_go_on{singular_matrix_text, false, infinite_scale};

}  // namespace

namespace lu_pivot_rules {

bool row_scale(double big, const zero_row_rule& rule, double& d, lu_outcome& outcome, double& scale) {
  if (big != 0.0) {
    scale = 1.0 / big;
    return true;
  }
  outcome.zero_row = true;
  if (rule.clears_parity) {
    d = 0.0;
  } else if (rule.singular.fatal) {
    ad_fatal(rule.singular.message, 1);
    outcome.ended = true;
    return false;
  } else {
    std::cerr << rule.singular.message;
  }
  scale = rule.singular.zero_row_scale;
  return true;
}

bool replace_zero_pivot(double& pivot, double tiny, const singular_rule& rule, lu_outcome& outcome) {
  if (pivot != 0.0) return true;
  outcome.zero_pivot = true;
  if (rule.fatal) {
    ad_fatal(rule.message, 1);
    outcome.ended = true;
    return false;
  }
  pivot = tiny;
  return true;
}

}  // namespace lu_pivot_rules

void ludcmp(dmatrix& a, ivector& indx, double& d) {
  d = 1.0;
  if (!lu_arguments_fit(a, indx, "ludcmp")) return;
  crout(a, indx, d, {pivot_record::swaps, 1e-20, {false, report_and_go_on}});
}

void ludcmp_index(dmatrix& a, ivector& indx, double& d) {
  d = 1.0;
  if (!lu_arguments_fit(a, indx, "ludcmp_index")) return;
  crout(a, indx, d, {pivot_record::permutation, 1e-50, {false, report_and_go_on}});
}

void ludcmp_det(dmatrix& a, ivector& indx, double& d) {
  crout(a, indx, d, {pivot_record::swaps, 1e-50, {true, report_and_go_on}});
}

void lubksb(dmatrix a, const ivector& indx, dvector b) {
  if (!lu_arguments_fit(a, indx, "lubksb") || !lu_arguments_fit(a, b, "lubksb")) return;
  if (has_no_rows(a)) return;
  const int lb = a(a.rowmin()).indexmin();
  const int ub = a(a.rowmin()).indexmax();
  // The forward pass skips the leading zeros of the permuted right-hand side:
  // the sums start at ii, the first index whose value was not zero.
  bool nonzero_seen = false;
  int ii = lb;
  for (int i = lb; i <= ub; ++i) {
    const int p = indx(i);
    double sum = b(p);
    b(p) = b(i);
    if (nonzero_seen) {
      for (int j = ii; j < i; ++j) sum -= a(i, j) * b(j);
    } else if (sum != 0.0) {
      ii = i;
      nonzero_seen = true;
    }
    b(i) = sum;
  }
  for (int i = ub; i >= lb; --i) {
    double sum = b(i);
    for (int j = i + 1; j <= ub; ++j) sum -= a(i, j) * b(j);
    b(i) = sum / a(i, i);
  }
}

double lu_log_abs_determinant(const dmatrix& a, double d, int& sign) {
  sign = d > 0.1 ? 1 : (d < -0.1 ? -1 : 0);
  double log_det = 0.0;
  if (has_no_rows(a)) return log_det;
  const int lb = a(a.rowmin()).indexmin();
  const int ub = a(a.rowmin()).indexmax();
  for (int j = lb; j <= ub; ++j) {
    const double pivot = a(j, j);
    if (pivot > 0.0) {
      log_det += std::log(pivot);
    } else if (pivot < 0.0) {
      sign = -sign;
      log_det += std::log(-pivot);
    } else {
      sign = 0;
    }
  }
  return log_det;
}
