// Writing H out in full and folding a full adjoint back, per layout.
#include "laplace/random_effects_hessian.hpp"

#include <algorithm>

#include "containers/compressed_triplet.hpp"
#include "containers/d3_array.hpp"

void random_effects_hessian::initialize() const {
  switch (layout_) {
    case hessian_layout::block_diagonal: c_.block_diagonal_hessian->initialize(); break;
    case hessian_layout::dense: c_.hessian.initialize(); break;
    case hessian_layout::sparse:
      c_.sparse_hessian->get_x().initialize();
      // Both counts restart here, but only the Hessian's values are zeroed; the adjoint triplet
      // keeps its own.
      c_.sparse_count = 0;
      c_.sparse_adjoint_count = 0;
      break;
    default: c_.banded_hessian->initialize();
  }
}

dmatrix random_effects_hessian::written_out() const {
  const int n = c_.num_random_effects;
  if (layout_ == hessian_layout::dense) return c_.hessian;
  dmatrix H(1, n, 1, n);
  // Pairs that no block, triplet or band cell covers are never assigned below, so they must
  // already be zero.
  H.initialize();
  switch (layout_) {
    case hessian_layout::block_diagonal:
      for (int k = 1; k <= c_.num_separable_calls; ++k) {
        const ivector& re = (*c_.block_diagonal_re_list)(k);
        const dmatrix& Hk = (*c_.block_diagonal_hessian)(k);
        for (int a = re.indexmin(); a <= re.indexmax(); ++a) {
          // With re = (3, 5), Hk(1, 2) lands in H(3, 5). Cells are assigned, not summed, so a
          // random effect may belong to one block only.
          for (int b = re.indexmin(); b <= re.indexmax(); ++b) H(re(a), re(b)) = Hk(a, b);
        }
      }
      break;
    case hessian_layout::sparse: {
      const dcompressed_triplet& t = *c_.sparse_hessian;
      for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
        // Assigned as well, so a pair listed twice would keep only its last value.
        H(t(1, k), t(2, k)) = H(t(2, k), t(1, k)) = t(k);
      }
      break;
    }
    default: {
      const banded_symmetric_dmatrix& B = *c_.banded_hessian;
      const int bw = B.bandwidth();
      for (int i = 1; i <= n; ++i) {
        // The bandwidth counts the diagonal: with bw = 3, row 5 takes j = 3..5, and row 2 is cut
        // off at j = 1..2.
        for (int j = std::max(1, i - bw + 1); j <= i; ++j) H(i, j) = H(j, i) = B(i, j);
      }
    }
  }
  return H;
}

void random_effects_hessian::fold_adjoint(const dmatrix& A) const {
  // A stored off-diagonal cell moves two entries of the full matrix, so its derivative is the sum
  // of both; a diagonal cell moves one and must not be doubled. With A(2, 1) = A(1, 2) = 0.3, the
  // cell gets 0.6.
  const auto both = [&A](int i, int j) { return i == j ? A(i, i) : A(i, j) + A(j, i); };
  switch (layout_) {
    case hessian_layout::block_diagonal:
      // Each block holds both orders of its pairs, as the written-out matrix.
      for (int k = 1; k <= c_.num_separable_calls; ++k) {
        const ivector& re = (*c_.block_diagonal_re_list)(k);
        dmatrix& Ak = (*c_.block_diagonal_hessian_adjoint)(k);
        for (int a = re.indexmin(); a <= re.indexmax(); ++a) {
          for (int b = re.indexmin(); b <= re.indexmax(); ++b) Ak(a, b) = A(re(a), re(b));
        }
      }
      break;
    case hessian_layout::dense: c_.hessian_adjoint = A; break;
    case hessian_layout::sparse: {
      dcompressed_triplet& t = *c_.sparse_hessian_adjoint;
      // The positions come from the adjoint's own triplet, so its index pairs must be in place
      // before this runs.
      for (int k = t.indexmin(); k <= t.indexmax(); ++k) t(k) = both(t(1, k), t(2, k));
      break;
    }
    default: {
      banded_symmetric_dmatrix& B = *c_.banded_hessian_adjoint;
      const int n = B.indexmax();
      const int bw = B.bandwidth();
      for (int i = 1; i <= n; ++i) {
        for (int j = std::max(1, i - bw + 1); j <= i; ++j) B(i, j) = both(i, j);
      }
    }
  }
}
