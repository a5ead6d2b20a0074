// The random-effects Hessian H at the mode factored, for every layout: its
// log-determinant, its solves and the derivative of the mode by the fixed
// effects, d uhat/dx = -H^-1 D with D = d2g/du dx the cross block, applied to
// an adjoint of the mode. The blocks are solved one by one (the block search
// has found each of them positive definite); a band, dense or sparse H is
// factored by Cholesky as a whole.
#pragma once

#include <memory>

#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "laplace/random_effects_hessian.hpp"

class sparse_choleski;

class hessian_factor {
 public:
  hessian_factor(const random_effects_hessian& H, laplace_approximation_calculator& c);
  ~hessian_factor();
  hessian_factor(const hessian_factor&) = delete;
  hessian_factor& operator=(const hessian_factor&) = delete;

  bool positive_definite() const { return positive_; }
  // sum_i log L(i, i) = 1/2 log det H (band, dense or sparse H).
  double half_log_det() const;
  // H's adjoint in 1/2 log det H, from the selected inverse (band, dense or
  // sparse H).
  void set_log_det_adjoint(const random_effects_hessian& H) const;
  // H^-1 b.
  dvector solve(const dvector& b) const;
  // (d uhat/dx)' a by the fixed effects' model values, and the solve
  // w = H^-1 a it goes through.
  dvector through_mode(const dvector& a, dvector& w) const;

 private:
  laplace_approximation_calculator& c_;
  hessian_layout layout_;
  bool positive_ = true;
  dmatrix full_l_;
  banded_lower_triangular_dmatrix band_l_;
  std::unique_ptr<sparse_choleski> sparse_l_;
};
