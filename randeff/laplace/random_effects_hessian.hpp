// The random-effects Hessian of the banded (hesstype 3) and full (hesstype
// 4) structures behind one face, so that the passes over the separable calls
// and the Newton iteration are written once for both. The band stores each
// pair of random effects once (i >= j); the full matrix holds both orders, so
// a call adds its every pair to it and only its pairs with i >= j to the band.
#pragma once

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/dmatrix.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

class random_effects_hessian {
 public:
  explicit random_effects_hessian(laplace_approximation_calculator& c)
      : c_(c), full_(c.hesstype == 4) {}

  bool full() const { return full_; }
  // Whether the pair (i, j) of random-effect numbers has a cell of its own.
  bool holds(int i, int j) const { return full_ || i >= j; }
  double& operator()(int i, int j) const {
    return full_ ? c_.hessian(i, j) : (*c_.banded_hessian)(i, j);
  }
  // The adjoint's cell of (i, j): the weight of H(i, j) in the Laplace term.
  double& adjoint(int i, int j) const {
    return full_ ? c_.hessian_adjoint(i, j) : (*c_.banded_hessian_adjoint)(i, j);
  }
  void initialize() const {
    if (full_) {
      c_.hessian.initialize();
    } else {
      c_.banded_hessian->initialize();
    }
  }

 private:
  laplace_approximation_calculator& c_;
  bool full_;
};
