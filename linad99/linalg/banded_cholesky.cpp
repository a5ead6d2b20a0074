// The constant band factorisations over the one band algorithm of
// banded_cholesky_steps.hpp, run on the diagonals of S and L in S's own
// index numbering (so nothing is re-based), and the trust bound of a failed
// factorisation by back substitution with the computed part of the factor.
#include "linalg/banded_cholesky.hpp"

#include <cmath>
#include <iostream>

#include "arith/dvector_reductions.hpp"
#include "linalg/banded_cholesky_steps.hpp"

namespace {

using banded_cholesky_steps::diagonal_values;

const char* const not_positive_text = "Error matrix not positive definite in choleski_decomp";

// A pivot <= 0 is refused, with the message where reports(row) says so.
struct reported_pivot {
  bool (*reports)(int row);
  bool accept(int i, double p) const {
    if (!(p <= 0.0)) return true;
    if (reports(i)) std::cerr << not_positive_text << std::endl;
    return false;
  }
  bool stops(double) const { return false; }
};

bool always(int) { return true; }
bool never(int) { return false; }
bool first_row_only(int i) { return i == 0; }

struct band_factor {
  banded_lower_triangular_dmatrix l;
  int failed_row;  // numbered from 0; the order when every pivot passed
  double last_pivot;
};

// Keeps the last pivot seen: the failing one when a pivot is refused.
struct keep_last_pivot {
  double* p;
  void numerator(int, int, double) const {}
  void pivot(int, double x) const { *p = x; }
};

int order(const banded_symmetric_dmatrix& s) {
  return s.diagonals().get_shape() ? s.indexmax() - s.indexmin() + 1 : 0;
}

template <class Pivot>
band_factor factored(const banded_symmetric_dmatrix& s, const Pivot& pivot) {
  band_factor f{banded_lower_triangular_dmatrix(), 0, 0.0};
  if (!s.diagonals().get_shape()) return f;
  const int m0 = s.indexmin(), n = order(s);
  f.l = banded_lower_triangular_dmatrix(m0, s.indexmax(), s.bandwidth());
  const int w = banded_cholesky_steps::working_width(n, s.bandwidth());
  keep_last_pivot keep{&f.last_pivot};
  f.failed_row = banded_cholesky_steps::factor(n, w, diagonal_values(s.diagonals(), m0, w),
                                               diagonal_values(f.l.diagonals(), m0, w), pivot, keep);
  return f;
}

template <class Pivot>
banded_lower_triangular_dmatrix flagged_factor(const banded_symmetric_dmatrix& s, const Pivot& pivot,
                                               int& ierr) {
  const band_factor f = factored(s, pivot);
  ierr = f.failed_row < order(s) ? 1 : 0;
  return f.l;
}

// -p / (v' v) for the v with v(f) = 1, v(r) = -sum_{k>r} L(k, r) v(k) / L(r, r)
// for r below f (numbered from 0) and zeros after f.
double trust_bound(const banded_lower_triangular_dmatrix& l, int f, double p) {
  const int m0 = l.indexmin(), w = l.bandwidth();
  dvector v(0, f);
  v(f) = 1.0;
  for (int r = f - 1; r >= 0; --r) {
    double s = 0.0;
    const int last = r + w - 1 < f ? r + w - 1 : f;
    for (int k = r + 1; k <= last; ++k) s += l(m0 + k, m0 + r) * v(k);
    v(r) = -s / l(m0 + r, m0 + r);
  }
  return -p / norm2(v);
}

}  // namespace

// L L' = S inside the band, L(i, i) > 0
banded_lower_triangular_dmatrix choleski_decomp(const banded_symmetric_dmatrix& s, int& ierr) {
  return flagged_factor(s, reported_pivot{always}, ierr);
}

banded_lower_triangular_dmatrix quiet_choleski_decomp(const banded_symmetric_dmatrix& s, int& ierr) {
  return flagged_factor(s, reported_pivot{never}, ierr);
}

// log det S = 2 sum_i log L(i, i)
double ln_det_choleski(const banded_symmetric_dmatrix& s, int& ierr) {
  const banded_lower_triangular_dmatrix l = choleski_decomp(s, ierr);
  if (!l.diagonals().get_shape()) return 0.0;
  double sum = 0.0;
  for (int i = l.indexmin(); i <= l.indexmax(); ++i) sum += std::log(l(i, i));
  return 2.0 * sum;
}

banded_lower_triangular_dmatrix choleski_decomp_trust_bound(const banded_symmetric_dmatrix& s, int& ierr) {
  band_factor f = factored(s, reported_pivot{ierr != 0 ? never : first_row_only});
  ierr = f.failed_row < order(s) ? 1 : 0;
  if (ierr && f.failed_row > 0) {
    f.l(f.l.indexmin(), f.l.indexmin()) = trust_bound(f.l, f.failed_row, f.last_pivot);
  }
  return f.l;
}
