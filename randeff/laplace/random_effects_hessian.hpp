// The random-effects Hessian of the banded (hesstype 3) and full (hesstype
// 4) structures behind one face, so that the passes over the separable calls
// and the Newton iteration are written once for both. The band stores each
// pair of random effects once (i >= j); the full matrix holds both orders, so
// a call adds its every pair to it and only its pairs with i >= j to the band
// and to the sparse form of the full matrix.
#pragma once

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/dmatrix.hpp"
#include "laplace/sparse_hessian.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

class random_effects_hessian {
 public:
  enum class form { band, full, sparse };

  explicit random_effects_hessian(laplace_approximation_calculator& c)
      : c_(c),
        form_(c.hesstype != 4               ? form::band
              : c.sparse_hessian != nullptr ? form::sparse
                                            : form::full) {}

  // The dense full matrix, and the sparse form of the full matrix (-shess).
  bool full() const { return form_ == form::full; }
  bool sparse() const { return form_ == form::sparse; }
  // Whether the pair (i, j) of random-effect numbers has a cell of its own.
  bool holds(int i, int j) const { return form_ == form::full || i >= j; }
  double& operator()(int i, int j) const {
    switch (form_) {
      case form::full: return c_.hessian(i, j);
      case form::sparse: return sparse_hessian_cell(c_, *c_.sparse_hessian, c_.sparse_count, i, j);
      default: return (*c_.banded_hessian)(i, j);
    }
  }
  // The adjoint's cell of (i, j): the weight of H(i, j) in the Laplace term.
  double& adjoint(int i, int j) const {
    switch (form_) {
      case form::full: return c_.hessian_adjoint(i, j);
      case form::sparse:
        return sparse_hessian_cell(c_, *c_.sparse_hessian_adjoint, c_.sparse_adjoint_count, i, j);
      default: return (*c_.banded_hessian_adjoint)(i, j);
    }
  }
  // Zero, and the sparse form's counts back at the first pair of a pass.
  void initialize() const {
    switch (form_) {
      case form::full: c_.hessian.initialize(); break;
      case form::sparse:
        c_.sparse_hessian->get_x().initialize();
        c_.sparse_count = 0;
        c_.sparse_adjoint_count = 0;
        break;
      default: c_.banded_hessian->initialize();
    }
  }

 private:
  laplace_approximation_calculator& c_;
  form form_;
};
