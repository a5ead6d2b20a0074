// Implicit-shift QL iteration on a symmetric tridiagonal matrix: for each l
// the Wilkinson-type shift is applied as a chain of plane rotations from the
// first negligible off-diagonal element m up to l, until e(l) is negligible
// against its neighbouring diagonal elements in double arithmetic. There is no
// early exit for a rotation of exactly zero size and no final sorting.
#include "linalg/tridiagonal_ql.hpp"

#include "engine/exit_hooks.hpp"

namespace {

int default_step_limit(int n) { return 30 + 10 * (n / 100); }

// z is null when no vectors are wanted.
void ql_implicit(dvector& d, dvector& e, dmatrix* z, int step_limit) {
  const int n = d.size();
  if (n < 1) return;
  for (int i = 2; i <= n; ++i) e(i - 1) = e(i);
  e(n) = 0.0;
  for (int l = 1; l <= n; ++l) {
    int steps = 0;
    for (;;) {
      int m = l;
      for (; m <= n - 1; ++m) {
        const double dd = std::fabs(d(m)) + std::fabs(d(m + 1));
        if (std::fabs(e(m)) + dd == dd) break;
      }
      if (m == l) break;
      if (steps == step_limit) {
        ad_fatal("Maximum number of iterations exceeded in dvector eigen(_CONST dmatrix& m)\n", 1);
        return;
      }
      double g = (d(l + 1) - d(l)) / (2.0 * e(l));
      double r = std::sqrt(g * g + 1.0);
      g = d(m) - d(l) + e(l) / (g + SIGN(r, g));
      double s = 1.0, c = 1.0, p = 0.0;
      for (int i = m - 1; i >= l; --i) {
        double f = s * e(i);
        const double b = c * e(i);
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1.0);
          e(i + 1) = f * r;
          s = 1.0 / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1.0);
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
          dmatrix& zz = *z;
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

}  // namespace

void get_eigen(dvector& d, dvector& e, const dmatrix&) {
  ql_implicit(d, e, nullptr, default_step_limit(d.size()));
}

void get_eigenv(dvector& d, dvector& e, dmatrix& z) { ql_implicit(d, e, &z, 30); }

dvector get_eigen_values(dvector& d, dvector& e) {
  ql_implicit(d, e, nullptr, default_step_limit(d.size()));
  return d;
}

dvector get_eigen_values(const dvector& d, const dvector& e, dmatrix& z) {
  // Private copies numbered from 1, as the iteration addresses them.
  dvector values(1, d.size());
  dvector off(1, e.size());
  for (int i = 0; i < d.size(); ++i) values(1 + i) = d(d.indexmin() + i);
  for (int i = 0; i < e.size(); ++i) off(1 + i) = e(e.indexmin() + i);
  ql_implicit(values, off, &z, default_step_limit(d.size()));
  values.shift(d.indexmin());
  return values;
}
