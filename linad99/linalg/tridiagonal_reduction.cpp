// Householder tridiagonalisation of a symmetric matrix, row n first, each
// reflection built from the row to the left of the diagonal and scaled by
// that row's absolute sum for stability. The transformation is accumulated
// afterwards, from the stored Householder vectors, when it is wanted.
#include "linalg/tridiagonal_reduction.hpp"

#include <cmath>

#include "engine/exit_hooks.hpp"
#include "linalg/square_shape.hpp"

namespace {

void check_arguments(const dmatrix& a, const dvector& d, const dvector& e) {
  if (!has_square_size(a)) {
    ad_fatal("Error -- non square matrix passed to void tridag(_CONST dmatrix& m)\n", 1);
  }
  const int n = has_no_rows(a) ? 0 : a.rowsize();
  if (d.size() != n || e.size() != n || d.indexmin() != 1 || e.indexmin() != 1) {
    ad_fatal("Error -- incorrect vector size passed to void tridag(_CONST dmatrix& m)\n", 1);
  }
}

void reduce(dmatrix& a, dvector& d, dvector& e, bool with_vectors) {
  check_arguments(a, d, e);
  const int n = has_no_rows(a) ? 0 : a.rowsize();
  if (n == 0) return;
  for (int i = n; i >= 3; --i) {
    const int l = i - 1;
    double scale = 0.0;
    double h = 0.0;
    for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
    if (scale == 0.0) {
      e(i) = a(i, l);
    } else {
      for (int k = 1; k <= l; ++k) {
        a(i, k) /= scale;
        h += a(i, k) * a(i, k);
      }
      double f = a(i, l);
      double g = f > 0.0 ? -std::sqrt(h) : std::sqrt(h);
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
      const double hh = f / (h + h);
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
    if (d(i) != 0.0 && l >= 1) {
      for (int j = 1; j <= l; ++j) {
        double g = 0.0;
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

}  // namespace

void tri_dag(dmatrix& a, dvector& d, dvector& e) { reduce(a, d, e, false); }

void tri_dagv(dmatrix& a, dvector& d, dvector& e) { reduce(a, d, e, true); }
