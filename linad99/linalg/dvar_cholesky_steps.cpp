// The shared steps of the recorded Cholesky routines. The reverse side keeps
// the recomputed factor, the numerators of its off-diagonal entries and its
// pivots in buffers that only grow: routines never nest, so one set serves
// every routine of a sweep and a sweep allocates only while the largest
// matrix grows.
#include "linalg/dvar_cholesky_steps.hpp"

#include <cstddef>
#include <vector>

#include "arith/smooth_penalties.hpp"
#include "engine/exit_hooks.hpp"
#include "linalg/cholesky_steps.hpp"
#include "linalg/square_shape.hpp"

namespace dvar_cholesky {

const char* const not_square_text = "Error in chol_decomp. Matrix not square\n";
const char* const not_positive_text = "Error matrix not positive definite in choleski_decomp\n";

namespace {

template <class T>
T* grown(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

struct reverse_buffers {
  std::vector<double> l, p, zeros;
  std::vector<const double*> m_rows;
  std::vector<double*> dm_rows, rows;
};
reverse_buffers& buffers() {
  static reverse_buffers b;
  return b;
}

std::size_t square(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

double* row_cells(const dvar_matrix_position& p, int i) { return static_cast<double*>(p.ptr.elem(i)); }

// Keeps t(i, j) above the diagonal of the factor's storage, at (j, i), and
// the pivots.
struct keep_numerators_and_pivots {
  double* l;
  double* p;
  int n;
  void numerator(int i, int j, double t) const { l[static_cast<std::size_t>(j) * n + i] = t; }
  void pivot(int i, double x) const { p[i] = x; }
};

// The order of the saved matrix at p after the forward step's square test.
int saved_order(const dvar_matrix_position& p) {
  if (p.row_max < p.row_min) return 0;
  const int n = p.row_max - p.row_min + 1;
  if (p.ub.elem(p.row_min) - p.lb.elem(p.row_min) + 1 != n) {
    ad_fatal(not_square_text, 1);
    return 0;
  }
  return n;
}

}  // namespace

int checked_order(const dvar_matrix& m) {
  if (!has_square_size(m) || !rows_cover_first_row(m)) {
    ad_fatal(not_square_text, 1);
    return 0;
  }
  return has_no_rows(m) ? 0 : m.rowsize();
}

void clear_cells(const dvar_matrix_position& p) {
  for (int i = p.row_min; i <= p.row_max; ++i) {
    double* const cells = row_cells(p, i);
    for (int j = p.lb.elem(i); j <= p.ub.elem(i); ++j) cells[j] = 0.0;
  }
}

bool smooth_floor::accept(int, double& p) const {
  p = posfun(p, eps, *pen);
  return true;
}

recomputed_factor::recomputed_factor(const recording::saved_rows<double>& m, const dvar_matrix_position& mpos,
                                     const floor_adjoint* floor)
    : n_(saved_order(mpos)), floor_(floor) {
  reverse_buffers& b = buffers();
  const int n = n_ > 0 ? n_ : 1;
  double* const l = grown(b.l, square(n));
  double* const p = grown(b.p, static_cast<std::size_t>(n));
  const double** const m_rows = grown(b.m_rows, static_cast<std::size_t>(n));
  double** const dm_rows = grown(b.dm_rows, static_cast<std::size_t>(n));
  l_ = l;
  p_ = p;
  m_ = m_rows;
  dm_ = dm_rows;
  if (n_ == 0) return;
  const int r0 = mpos.row_min, c0 = mpos.lb.elem(r0);
  for (int i = 0; i < n_; ++i) {
    m_rows[i] = m.row(r0 + i) + c0;
    dm_rows[i] = row_cells(mpos, r0 + i) + c0;
  }
  const auto m_row = [m_rows](int i) { return m_rows[i]; };
  const auto l_row = [l, n = n_](int i) { return l + static_cast<std::size_t>(i) * n; };
  keep_numerators_and_pivots keep{l, p, n_};
  if (floor) {
    double discarded = 0.0;
    cholesky_steps::factor(n_, m_row, l_row, 1.0, smooth_floor{floor->eps, &discarded}, keep);
  } else {
    cholesky_steps::factor(n_, m_row, l_row, 1.0,
                           cholesky_steps::fatal_pivot{not_positive_text, not_positive_text}, keep);
  }
}

double* const* recomputed_factor::rows_of(const dvar_matrix_position& p, int n) {
  double** const rows = grown(buffers().rows, static_cast<std::size_t>(n > 0 ? n : 1));
  for (int i = 0; i < n; ++i) rows[i] = row_cells(p, p.row_min + i) + p.lb.elem(p.row_min + i);
  return rows;
}

double* const* recomputed_factor::zero_rows(int n) {
  reverse_buffers& b = buffers();
  double* const zeros = grown(b.zeros, square(n > 0 ? n : 1));
  for (std::size_t k = 0; k < square(n); ++k) zeros[k] = 0.0;
  double** const rows = grown(b.rows, static_cast<std::size_t>(n > 0 ? n : 1));
  for (int i = 0; i < n; ++i) rows[i] = zeros + static_cast<std::size_t>(i) * n;
  return rows;
}

// The adjoint of the factorisation, rows from the last up, each undoing
// first its pivot, then its off-diagonal entries from the right; then the
// first column and the first pivot. With p the pivot of row i and t(i, j)
// the numerator of L(i, j):
//   L(i, i) = sqrt(p):   dp = dL(i, i) / (2 L(i, i))  (through the floor's
//                        slopes in the floored form, plus its penalty's)
//   p = M(i, i) - sum_k L(i, k)^2:  dL(i, k) -= 2 dp L(i, k),  dM(i, i) += dp
//   L(i, j) = t / L(j, j):  dt = dL(i, j) / L(j, j),  dL(j, j) -= dL(i, j) t / L(j, j)^2
//   t = M(i, j) - sum_k L(i, k) L(j, k):  dL(i, k) -= dt L(j, k),  dL(j, k) -= dt L(i, k),
//                        dM(i, j) += dt
// Each update along k touches each element once, so those loops run in
// increasing k, over consecutive doubles.
void recomputed_factor::add_adjoint(double* const* dl) const {
  const int n = n_;
  if (n == 0) return;
  const double* const L = l_;
  const auto pivot_adjoint = [this](int i, double d) {
    if (!floor_) return d;
    double dp = d * dfposfun(p_[i], floor_->eps);
    dp += dfposfun1(p_[i], floor_->eps) * floor_->dpen;
    return dp;
  };
  for (int i = n - 1; i >= 1; --i) {
    const double* __restrict const li = L + static_cast<std::size_t>(i) * n;
    double* __restrict const dli = dl[i];
    const double dp = pivot_adjoint(i, dli[i] / (2.0 * li[i]));
    dli[i] = 0.0;
    const double c = -2.0 * dp;
    for (int k = 0; k < i; ++k) dli[k] += c * li[k];
    dm_[i][i] += dp;
    for (int j = i - 1; j >= 1; --j) {
      const double* __restrict const lj = L + static_cast<std::size_t>(j) * n;
      double* __restrict const dlj = dl[j];
      const double r = 1.0 / lj[j];
      const double dt = r * dli[j];
      dlj[j] -= dli[j] * L[static_cast<std::size_t>(j) * n + i] * r * r;
      dli[j] = 0.0;
      for (int k = 0; k < j; ++k) {
        dli[k] -= dt * lj[k];
        dlj[k] -= dt * li[k];
      }
      dm_[i][j] += dt;
    }
  }
  // L(i, 0) = M(i, 0) / L(0, 0)
  const double r = 1.0 / L[0];
  for (int i = n - 1; i >= 1; --i) {
    dm_[i][0] += r * dl[i][0];
    dl[0][0] -= dl[i][0] * m_[i][0] * r * r;
    dl[i][0] = 0.0;
  }
  // L(0, 0) = sqrt(M(0, 0))
  dm_[0][0] += pivot_adjoint(0, dl[0][0] / (2.0 * L[0]));
}

}  // namespace dvar_cholesky
