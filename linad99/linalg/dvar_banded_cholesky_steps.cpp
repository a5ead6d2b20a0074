// The shared reverse steps of the recorded band Cholesky routines.
#include "linalg/dvar_banded_cholesky_steps.hpp"

#include <cstddef>
#include <vector>

#include "arith/smooth_penalties.hpp"
#include "linalg/banded_cholesky_steps.hpp"

namespace dvar_banded_cholesky {

using banded_cholesky_steps::diagonal_values;
using banded_cholesky_steps::first_column;
using banded_cholesky_steps::packed_rows;

namespace {

struct reverse_buffers {
  std::vector<double> l, t, p, dl;
};
reverse_buffers& buffers() {
  static reverse_buffers b;
  return b;
}

double* grown(std::vector<double>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

std::size_t packed_size(int n, int w) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(w); }

// Keeps the numerators t(i, j) and the pivots.
struct keep_numerators_and_pivots {
  packed_rows t;
  double* p;
  void numerator(int i, int j, double x) const { t(i, j) = x; }
  void pivot(int i, double x) const { p[i] = x; }
};

// Saved values of the band, numbered from 0: diagonal i - j at m0 + i.
struct saved_band {
  const recording::saved_rows<double>& s;
  int row_min, m0;
  double operator()(int i, int j) const { return s.row(row_min + i - j)[m0 + i]; }
};

}  // namespace

int first_index(const dvar_matrix_position& p) { return p.row_max < p.row_min ? 1 : p.lb.elem(p.row_min); }

int saved_order(const dvar_matrix_position& p) {
  if (p.row_max < p.row_min) return 0;
  const int n = p.ub.elem(p.row_min) - p.lb.elem(p.row_min) + 1;
  return n > 0 ? n : 0;
}

recomputed_band_factor::recomputed_band_factor(const recording::saved_rows<double>& s,
                                               const dvar_matrix_position& spos,
                                               const dvar_cholesky::floor_adjoint* floor)
    : spos_(spos),
      m0_(first_index(spos)),
      n_(saved_order(spos)),
      w_(banded_cholesky_steps::working_width(n_, spos.row_max - spos.row_min + 1)),
      floor_(floor) {
  reverse_buffers& b = buffers();
  const std::size_t size = packed_size(n_ > 0 ? n_ : 1, w_ > 0 ? w_ : 1);
  double* const l = grown(b.l, size);
  double* const t = grown(b.t, size);
  double* const p = grown(b.p, static_cast<std::size_t>(n_ > 0 ? n_ : 1));
  l_ = l;
  t_ = t;
  p_ = p;
  if (n_ == 0) return;
  keep_numerators_and_pivots keep{packed_rows{t, w_}, p};
  const saved_band values{s, spos.row_min, m0_};
  if (floor) {
    double discarded = 0.0;
    banded_cholesky_steps::factor(n_, w_, values, packed_rows{l, w_},
                                  dvar_cholesky::smooth_floor{floor->eps, &discarded}, keep);
  } else {
    banded_cholesky_steps::factor(n_, w_, values, packed_rows{l, w_}, cholesky_steps::refused_pivot{}, keep);
  }
}

double* recomputed_band_factor::take_adjoints(const dvar_matrix_position& lpos) const {
  double* const dl = grown(buffers().dl, packed_size(n_ > 0 ? n_ : 1, w_ > 0 ? w_ : 1));
  const packed_rows d{dl, w_};
  const diagonal_values cells(lpos, m0_, w_);
  for (int i = 0; i < n_; ++i) {
    for (int j = first_column(i, w_); j <= i; ++j) {
      double& cell = cells(i, j);
      d(i, j) = cell;
      cell = 0.0;
    }
  }
  return dl;
}

double* recomputed_band_factor::zero_adjoints() const {
  const std::size_t size = packed_size(n_ > 0 ? n_ : 1, w_ > 0 ? w_ : 1);
  double* const dl = grown(buffers().dl, size);
  for (std::size_t k = 0; k < size; ++k) dl[k] = 0.0;
  return dl;
}

// The adjoint of the band factorisation, rows from the last up, each undoing
// first its pivot, then its entries left of the diagonal from the right.
// With p the pivot of row i and t(i, j) the numerator of L(i, j):
//   L(i, i) = sqrt(p):   dp = dL(i, i) / (2 L(i, i))  (through the floor's
//                        slopes in the floored form, plus its penalty's)
//   p = S(i, i) - sum_k L(i, k)^2:  dL(i, k) -= 2 dp L(i, k),  dS(i, i) += dp
//   L(i, j) = t / L(j, j):  dt = dL(i, j) / L(j, j),  dL(j, j) -= dL(i, j) t / L(j, j)^2
//   t = S(i, j) - sum_k L(i, k) L(j, k):  dL(i, k) -= dt L(j, k),  dL(j, k) -= dt L(i, k),
//                        dS(i, j) += dt
// with k over the band of row i left of j. The first column (t = S(i, 0))
// and the first pivot are the same steps with empty sums.
void recomputed_band_factor::add_adjoint(double* dl) const {
  const int n = n_, w = w_;
  if (n == 0) return;
  const diagonal_values ds(spos_, m0_, w);
  const auto pivot_adjoint = [this](int i, double d) {
    if (!floor_) return d;
    double dp = d * dfposfun(p_[i], floor_->eps);
    dp += dfposfun1(p_[i], floor_->eps) * floor_->dpen;
    return dp;
  };
  // Row i's slots numbered by column: row(a, i)[k] is element (i, k).
  const auto row = [w](auto* a, int i) { return a + static_cast<std::ptrdiff_t>(i) * (w - 1) + (w - 1); };
  for (int i = n - 1; i >= 0; --i) {
    const int first = first_column(i, w);
    const double* __restrict const li = row(l_, i);
    const double* const ti = row(t_, i);
    double* __restrict const dli = row(dl, i);
    const double dp = pivot_adjoint(i, dli[i] / (2.0 * li[i]));
    dli[i] = 0.0;
    const double c = -2.0 * dp;
    for (int k = first; k < i; ++k) dli[k] += c * li[k];
    ds(i, i) += dp;
    for (int j = i - 1; j >= first; --j) {
      const double* __restrict const lj = row(l_, j);
      double* __restrict const dlj = row(dl, j);
      const double r = 1.0 / lj[j];
      const double dt = r * dli[j];
      dlj[j] -= dli[j] * ti[j] * r * r;
      dli[j] = 0.0;
      for (int k = first; k < j; ++k) {
        dli[k] -= dt * lj[k];
        dlj[k] -= dt * li[k];
      }
      ds(i, j) += dt;
    }
  }
}

}  // namespace dvar_banded_cholesky
