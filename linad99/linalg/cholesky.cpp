// One Cholesky algorithm behind six entry points. Rows run in increasing
// order; each sum is subtracted from its matrix element term by term in
// increasing k, so every form gives bit-identical factors where it succeeds.
#include "linalg/cholesky.hpp"

#include <cmath>

#include "engine/exit_hooks.hpp"
#include "linalg/square_shape.hpp"

namespace {

enum class pivot_rule {
  fatal,        // message and status 1
  flag,         // ierr = 1, return the partial factor
  negated,      // factor -M, failures flagged
  floor_at_eps  // raise the pivot to eps
};

// Re-bases m to origin 1 in both directions and returns its old row origin
// and first-row column origin. The re-basing is part of the routines'
// contract: the caller's matrix object keeps the new numbering.
void rebase_to_one(const dmatrix& m, int& r0, int& c0) {
  dmatrix& target = const_cast<dmatrix&>(m);
  r0 = target.rowmin();
  c0 = target.colmin();
  target.rowshift(1);
  target.colshift(1);
}

// Fills l (rows and columns 1..n, zeroed) with the factor of sg*M, where
// sg = -1 for the negated rule. Returns false at a failed pivot, leaving l
// as far as computed.
template <class Factor>
bool factor(const dmatrix& m, Factor& l, pivot_rule rule, double eps) {
  const int n = m.rowmax();
  const double sg = rule == pivot_rule::negated ? -1.0 : 1.0;
  // true when the pivot p may be used (after raising it, for the floor rule)
  auto accept = [&](double& p) {
    if (rule == pivot_rule::floor_at_eps) {
      if (p <= eps) p = eps;
      return true;
    }
    if (!(p <= 0.0)) return true;  // a pivot that is not a number goes on
    if (rule == pivot_rule::fatal) {
      ad_fatal("Error matrix not positive definite in choleski_decomp\n", 1);
    }
    return false;
  };
  double p = sg * m(1, 1);
  if (!accept(p)) return false;
  l(1, 1) = std::sqrt(p);
  for (int i = 2; i <= n; ++i) l(i, 1) = sg * m(i, 1) / l(1, 1);
  for (int i = 2; i <= n; ++i) {
    for (int j = 2; j < i; ++j) {
      double t = sg * m(i, j);
      for (int k = 1; k < j; ++k) t -= l(i, k) * l(j, k);
      l(i, j) = t / l(j, j);
    }
    p = sg * m(i, i);
    for (int k = 1; k < i; ++k) {
      // Under the floor the remaining squares could only lower p further.
      if (rule == pivot_rule::floor_at_eps && p <= eps) break;
      p -= l(i, k) * l(i, k);
    }
    if (!accept(p)) return false;
    l(i, i) = std::sqrt(p);
  }
  return true;
}

void check_square(const dmatrix& m) {
  if (!has_square_size(m)) ad_fatal("Error in chol_decomp. Matrix not square\n", 1);
}

dmatrix full_factor(const dmatrix& m, pivot_rule rule, double eps, int& ierr) {
  ierr = 0;
  check_square(m);
  if (has_no_rows(m)) return dmatrix();
  int r0, c0;
  rebase_to_one(m, r0, c0);
  const int n = m.rowmax();
  dmatrix l(1, n, 1, n);
  l.initialize();
  if (!factor(m, l, rule, eps)) ierr = 1;
  l.rowshift(r0);
  l.colshift(c0);
  return l;
}

}  // namespace

dmatrix choleski_decomp(const dmatrix& m) {
  int ierr;
  return full_factor(m, pivot_rule::fatal, 0.0, ierr);
}

dmatrix choleski_decomp_error(const dmatrix& m, int& ierr) {
  return full_factor(m, pivot_rule::flag, 0.0, ierr);
}

dmatrix choleski_decomp_positive(const dmatrix& m, int& ierr) {
  return full_factor(m, pivot_rule::flag, 0.0, ierr);
}

dmatrix choleski_decomp_neghess_error(const dmatrix& m, int& ierr) {
  return full_factor(m, pivot_rule::negated, 0.0, ierr);
}

dmatrix choleski_decomp_positive(const dmatrix& m, double eps) {
  int ierr;
  return full_factor(m, pivot_rule::floor_at_eps, eps, ierr);
}

lower_triangular_dmatrix lower_triangular_choleski_decomp_positive(const dmatrix& m, int& ierr) {
  ierr = 0;
  check_square(m);
  if (has_no_rows(m)) return lower_triangular_dmatrix();
  int r0, c0;
  rebase_to_one(m, r0, c0);
  lower_triangular_dmatrix l(1, m.rowmax());
  l.initialize();
  if (!factor(m, l, pivot_rule::flag, 0.0)) ierr = 1;
  l.rowshift(r0);
  l.colshift(c0);
  return l;
}
