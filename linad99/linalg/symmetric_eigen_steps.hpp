// The symmetric eigenproblem's two stages, written once for constant
// matrices (Scalar double) and for variable ones (Scalar dvariable, every
// arithmetic step a recorded scalar operation, so the reverse sweep replays
// them): the Householder reduction to tridiagonal form, and the QL iteration
// with implicit shifts. Every decision (a zero scale, the sign of a
// reflection, the choice of a rotation formula, convergence) is taken on
// values and records nothing. The matrix and both vectors are addressed from
// index 1. Private to linalg/.
#pragma once

#include <cmath>

#include "arith/scalar_arithmetic.hpp"
#include "arith/scalar_functions.hpp"
#include "engine/exit_hooks.hpp"
#include "linalg/dvar_symmetric_eigen.hpp"
#include "linalg/square_shape.hpp"
#include "linalg/tridiagonal_ql.hpp"
#include "variables/prevariable.hpp"

namespace eigen_steps {

inline double value_of(double x) { return x; }
inline double value_of(const prevariable& x) { return value(x); }

// |a| with the sign of b (b = 0 counts as positive).
inline double sign_of(double a, double b) { return SIGN(a, b); }
inline dvariable sign_of(const prevariable& a, const prevariable& b) { return SIGNV(a, b); }

// The order of a: its rows and its first row's columns must both run over
// 1..n and every row hold those columns (else non_square_text), and d and e
// run over 1..n (else the size text); both end with status 1.
template <class Matrix, class Vector>
int checked_reduction_order(const Matrix& a, const Vector& d, const Vector& e, const char* non_square_text) {
  const bool numbered_from_one = has_no_rows(a) || (a.rowmin() == 1 && a.colmin() == 1);
  if (!has_square_size(a) || !numbered_from_one || !rows_cover_first_row(a)) {
    ad_fatal(non_square_text, 1);
    return 0;
  }
  const int n = has_no_rows(a) ? 0 : a.rowsize();
  if (d.size() != n || e.size() != n || d.indexmin() != 1 || e.indexmin() != 1) {
    ad_fatal("Error -- incorrect vector size passed to void tridag(_CONST dmatrix& m)\n", 1);
    return 0;
  }
  return n;
}

// Householder reduction of the n x n symmetric a, row n first, each
// reflection built from the row left of the diagonal and scaled by that
// row's absolute sum: d and e receive the diagonal and the sub-diagonal
// (e(i) couples i-1 and i, e(1) = 0). With vectors the transformation is
// accumulated afterwards from the stored reflections, so that a holds Q with
// Q' A Q tridiagonal; without, d(i) = a(i, i).
template <class Scalar, class Matrix, class Vector>
void householder_reduce(Matrix& a, Vector& d, Vector& e, int n, bool with_vectors) {
  using std::fabs;
  using std::sqrt;
  if (n == 0) return;
  for (int i = n; i >= 3; --i) {
    const int l = i - 1;
    Scalar scale = 0.0;
    Scalar h = 0.0;
    for (int k = 1; k <= l; ++k) scale += fabs(a(i, k));
    if (value_of(scale) == 0.0) {
      e(i) = a(i, l);
    } else {
      for (int k = 1; k <= l; ++k) {
        a(i, k) /= scale;
        h += a(i, k) * a(i, k);
      }
      Scalar f = a(i, l);
      Scalar g = value_of(f) > 0.0 ? -sqrt(h) : sqrt(h);
      e(i) = scale * g;
      h -= f * g;
      a(i, l) = f - g;
      f = 0.0;
      for (int j = 1; j <= l; ++j) {
        if (with_vectors) a(j, i) = a(i, j) / h;
        g = 0.0;
        for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
        for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
        e(j) = g / h;
        f += e(j) * a(i, j);
      }
      const Scalar hh = f / (h + h);
      for (int j = 1; j <= l; ++j) {
        f = a(i, j);
        g = e(j) - hh * f;
        e(j) = g;
        for (int k = 1; k <= j; ++k) a(j, k) -= (f * e(k) + g * a(i, k));
      }
    }
    d(i) = h;
  }
  if (n >= 2) {
    e(2) = a(2, 1);
    d(2) = 0.0;
  }
  d(1) = 0.0;
  e(1) = 0.0;
  if (!with_vectors) {
    for (int i = 1; i <= n; ++i) d(i) = a(i, i);
    return;
  }
  // d(i) is still the h of row i's reflection, zero when there was none.
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (value_of(d(i)) != 0.0 && l >= 1) {
      for (int j = 1; j <= l; ++j) {
        Scalar g = 0.0;
        for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) -= g * a(k, i);
      }
    }
    d(i) = a(i, i);
    a(i, i) = 1.0;
    for (int j = 1; j <= l; ++j) {
      a(j, i) = 0.0;
      a(i, j) = 0.0;
    }
  }
}

// d (n = its size) and e must hold 1..n, and z, when given, rows 1..n each
// holding columns 1..n: everything the iteration reads or writes; otherwise
// the message and status 1.
template <class Matrix, class Vector>
bool ql_arguments_fit(const Vector& d, const Vector& e, const Matrix* z) {
  const int n = d.size();
  bool fit = n == 0 || (d.indexmin() == 1 && e.indexmin() == 1 && e.indexmax() >= n);
  if (fit && z && n > 0) {
    fit = !has_no_rows(*z) && z->rowmin() == 1 && z->rowmax() >= n;
    for (int k = 1; fit && k <= n; ++k) fit = z->elem(k).indexmin() <= 1 && z->elem(k).indexmax() >= n;
  }
  if (!fit) ad_fatal("Error -- incorrect vector or matrix size passed to get_eigen\n", 1);
  return fit;
}

// The QL iteration with implicit shifts on the tridiagonal (d, e): for each
// l the shift is applied as a chain of plane rotations from the first
// negligible off-diagonal element m down to l, until e(l) is negligible
// against its neighbours in double arithmetic; z, when given, is rotated
// along. There is no early exit for a rotation of exactly zero size and no
// final sorting.
template <class Scalar, class Matrix, class Vector>
void ql_implicit(Vector& d, Vector& e, Matrix* z, int step_limit) {
  using std::fabs;
  using std::sqrt;
  if (!ql_arguments_fit(d, e, z)) return;
  const int n = d.size();
  if (n < 1) return;
  for (int i = 2; i <= n; ++i) e(i - 1) = e(i);
  e(n) = 0.0;
  for (int l = 1; l <= n; ++l) {
    int steps = 0;
    for (;;) {
      int m = l;
      for (; m <= n - 1; ++m) {
        const double dd = std::fabs(value_of(d(m))) + std::fabs(value_of(d(m + 1)));
        if (std::fabs(value_of(e(m))) + dd == dd) break;
      }
      if (m == l) break;
      if (steps == step_limit) {
        ad_fatal("Maximum number of iterations exceeded in dvector eigen(_CONST dmatrix& m)\n", 1);
        return;
      }
      Scalar g = (d(l + 1) - d(l)) / (2.0 * e(l));
      Scalar r = sqrt(g * g + 1.0);
      g = d(m) - d(l) + e(l) / (g + sign_of(r, g));
      Scalar s = 1.0, c = 1.0, p = 0.0;
      for (int i = m - 1; i >= l; --i) {
        Scalar f = s * e(i);
        const Scalar b = c * e(i);
        if (std::fabs(value_of(f)) >= std::fabs(value_of(g))) {
          c = g / f;
          r = sqrt(c * c + 1.0);
          e(i + 1) = f * r;
          s = 1.0 / r;
          c *= s;
        } else {
          s = f / g;
          r = sqrt(s * s + 1.0);
          e(i + 1) = g * r;
          c = 1.0 / r;
          s *= c;
        }
        g = d(i + 1) - p;
        r = (d(i) - g) * s + 2.0 * c * b;
        p = s * r;
        d(i + 1) = g + p;
        g = c * r - b;
        if (z) {
          Matrix& zz = *z;
          for (int k = 1; k <= n; ++k) {
            f = zz(k, i + 1);
            zz(k, i + 1) = s * zz(k, i) + c * f;
            zz(k, i) = c * zz(k, i) - s * f;
          }
        }
      }
      d(l) -= p;
      e(l) = g;
      e(m) = 0.0;
      ++steps;
    }
  }
}

}  // namespace eigen_steps
