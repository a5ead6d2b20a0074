// The random-effects Hessian H behind one face, whatever its layout: the
// calculator's blocks (one per separable call, block_diagonal_hessian), its
// band, its dense full matrix or the sparse form of the full matrix. The
// passes over the separable calls and the Newton iteration fill the shared
// layouts cell by cell; the estimates that work on H in full write it out
// and fold their adjoint back. The band stores each pair of random effects
// once (i >= j); the dense matrix holds both orders, so a call adds its every
// pair to it and only its pairs with i >= j to the band and to the sparse
// form.
#pragma once

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/dmatrix.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/sparse_hessian.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

class random_effects_hessian {
 public:
  explicit random_effects_hessian(laplace_approximation_calculator& c)
      : c_(c), layout_(choice_of(c).layout) {}

  hessian_layout layout() const { return layout_; }
  bool block_diagonal() const { return layout_ == hessian_layout::block_diagonal; }
  bool full() const { return layout_ == hessian_layout::dense; }
  bool sparse() const { return layout_ == hessian_layout::sparse; }

  // The cells of the shared layouts (band, dense, sparse), numbered by
  // random effect. Whether the pair (i, j) has a cell of its own.
  bool holds(int i, int j) const { return layout_ == hessian_layout::dense || i >= j; }
  double& operator()(int i, int j) const {
    switch (layout_) {
      case hessian_layout::dense: return c_.hessian(i, j);
      case hessian_layout::sparse:
        return sparse_hessian_cell(c_, *c_.sparse_hessian, c_.sparse_count, i, j);
      default: return (*c_.banded_hessian)(i, j);
    }
  }
  // The adjoint's cell of (i, j): the weight of H(i, j) in the estimate.
  double& adjoint(int i, int j) const {
    switch (layout_) {
      case hessian_layout::dense: return c_.hessian_adjoint(i, j);
      case hessian_layout::sparse:
        return sparse_hessian_cell(c_, *c_.sparse_hessian_adjoint, c_.sparse_adjoint_count, i, j);
      default: return (*c_.banded_hessian_adjoint)(i, j);
    }
  }
  // Zero, and the sparse form's counts back at the first pair of a pass.
  void initialize() const;

  // H as one n_u x n_u matrix.
  dmatrix written_out() const;
  // The adjoint A of the written-out H into the layout's own adjoint; a cell
  // that stands for both (i, j) and (j, i) gets A(i, j) + A(j, i).
  void fold_adjoint(const dmatrix& A) const;

 private:
  laplace_approximation_calculator& c_;
  hessian_layout layout_;
};
