// The factors of H per layout (see the header).
#include "laplace/hessian_factor.hpp"

#include <cmath>

#include "arith/dmatrix_products.hpp"
#include "containers/d3_array.hpp"
#include "linalg/banded_cholesky.hpp"
#include "linalg/banded_solve.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/linear_solve.hpp"
#include "linalg/selected_inverse.hpp"
#include "linalg/triangular_solve.hpp"
#include "linear_algebra/sparse_choleski.hpp"

// Factors H once for its layout and then serves the log determinant, its adjoint and solves from
// that factor. Sparse, dense and band layouts each keep their own factor and set positive_ from
// its success. The block-diagonal layout keeps none: solve works directly on the calculator's
// blocks, which must still hold H at that time.
hessian_factor::hessian_factor(const random_effects_hessian& H, laplace_approximation_calculator& c)
    : c_(c), layout_(H.layout()) {
  int ierr = 0;
  switch (layout_) {
    case hessian_layout::block_diagonal: return;
    case hessian_layout::sparse:
      sparse_l_ = std::make_unique<sparse_choleski>(*c.sparse_hessian);
      ierr = sparse_l_->factor(*c.sparse_hessian) ? 0 : 1;
      break;
    case hessian_layout::dense: full_l_ = choleski_decomp_error(c.hessian, ierr); break;
    default: band_l_ = quiet_choleski_decomp(*c.banded_hessian, ierr);
  }
  positive_ = ierr == 0;
}

hessian_factor::~hessian_factor() = default;

// With H = LL', log det H is twice the sum of log L(i, i), so the plain sum is already the half:
// diagonal 2, 3 gives det 36 and log 6.
double hessian_factor::half_log_det() const {
  if (layout_ == hessian_layout::sparse) return 0.5 * sparse_l_->log_det();
  const bool full = layout_ == hessian_layout::dense;
  double s = 0.0;
  for (int i = 1; i <= c_.num_random_effects; ++i) s += std::log(full ? full_l_(i, i) : band_l_(i, i));
  return s;
}

// The derivative of half log det H is half the inverse. A full matrix takes that in both mirrored
// cells; where a pair is stored once, its cell stands for both and takes z whole.
void hessian_factor::set_log_det_adjoint(const random_effects_hessian& H) const {
  const int n = c_.num_random_effects;
  if (layout_ == hessian_layout::dense) {
    const dmatrix z = selected_inverse(full_l_);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) H.adjoint(i, j) = 0.5 * z(i, j);
    }
    return;
  }
  if (layout_ == hessian_layout::sparse) {
    // Each pair once, as for the band.
    const dvector z = sparse_l_->inverse_on_pattern();
    dcompressed_triplet& a = *c_.sparse_hessian_adjoint;
    for (int k = a.indexmin(); k <= a.indexmax(); ++k) a(k) = a(1, k) == a(2, k) ? 0.5 * z(k) : z(k);
    return;
  }
  const banded_symmetric_dmatrix z = selected_inverse(band_l_);
  const int bw = z.bandwidth();
  for (int i = 1; i <= n; ++i) {
    H.adjoint(i, i) = 0.5 * z(i, i);
    // With bw = 3, row 5 takes columns 3 and 4 here.
    for (int j = i - bw + 1 > 1 ? i - bw + 1 : 1; j < i; ++j) H.adjoint(i, j) = z(i, j);
  }
}

dvector hessian_factor::solve(const dvector& b) const {
  switch (layout_) {
    case hessian_layout::block_diagonal: {
      dvector w(1, c_.num_random_effects);
      w.initialize();
      for (int k = 1; k <= c_.num_separable_calls; ++k) {
        const ivector& re = (*c_.block_diagonal_re_list)(k);
        if (re.indexmax() < 1) continue;
        dvector bk(1, re.indexmax());
        for (int a = 1; a <= re.indexmax(); ++a) bk(a) = b(re(a));
        const dvector wk = ::solve((*c_.block_diagonal_hessian)(k), bk);
        // Plain assignment relies on each random effect belonging to one block.
        for (int a = 1; a <= re.indexmax(); ++a) w(re(a)) = wk(a);
      }
      return w;
    }
    case hessian_layout::sparse: return sparse_l_->solve(b);
    case hessian_layout::dense:
      return lower_triangular_solve_trans(full_l_, lower_triangular_solve(full_l_, b));
    default: return solve_trans(band_l_, ::solve(band_l_, b));
  }
}

// As d uhat/dx = -H^-1 D, with D the cross derivatives, and H is symmetric, a' d uhat/dx is -w'D:
// one solve serves every fixed effect.
dvector hessian_factor::through_mode(const dvector& a, dvector& w) const {
  const int nx = c_.num_fixed_effects;
  w = solve(a);
  dvector d(1, nx);
  d.initialize();
  if (layout_ != hessian_layout::block_diagonal) {
    for (int k = 1; k <= nx; ++k) {
      double cross = 0.0;
      for (int i = 1; i <= c_.num_random_effects; ++i) cross += w(i) * c_.banded_dux(i, k);
      d(k) = -cross;
    }
    return d;
  }
  // Each block's cross block is kept as -D, over the call's own fixed effects.
  for (int k = 1; k <= c_.num_separable_calls; ++k) {
    const ivector& re = (*c_.block_diagonal_re_list)(k);
    if (re.indexmax() < 1) continue;
    dvector wk(1, re.indexmax());
    for (int a = 1; a <= re.indexmax(); ++a) wk(a) = w(re(a));
    const dvector dk = wk * (*c_.block_diagonal_dux)(k);
    const ivector& fe = (*c_.block_diagonal_fe_list)(k);
    // The minus sign is already in the stored block. Calls may share a fixed effect, so their
    // shares add up.
    for (int b = fe.indexmin(); b <= fe.indexmax(); ++b) d(fe(b)) += dk(b);
  }
  return d;
}
