// The Laplace approximation when the random effects' Hessian H is banded or
// full. At the mode uhat (Newton iteration) the Laplace pass gives the calls'
// values, H, the fixed-effect gradient and the cross block D = d2g/du dx;
// with H = L L' the value is
//
//   L(x) = g(x, uhat) + sum_i log L(i, i) - (n_u / 2) log 2 pi,
//
// and its gradient dL/dx = dg/dx + 1/2 tr(H^-1 dH/dx) with the mode moving
// with x, d uhat/dx = -H^-1 D. The trace term needs H^-1 only where H has
// cells (inside the band, or on the sparse form's pattern): the selected
// inverse Z from L, at the cost of the factorisation, weights the cells
// (Z(i, i)/2 on the diagonal, Z(i, j) below it for the band and the sparse
// form, which hold each pair once; Z/2 for the dense full matrix), and
// the adjoint pass turns those weights into the term's partials a_x and a_u.
// Then dL/dx = dg/dx + a_x - (H^-1 a_u)' D, with one solve through L.
#include <cmath>
#include <iostream>
#include <memory>

#include "arith/dmatrix_arithmetic.hpp"
#include "containers/banded_lower_triangular_matrix.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
#include "laplace/separable_call_parts.hpp"
#include "linalg/banded_cholesky.hpp"
#include "linalg/banded_solve.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/selected_inverse.hpp"
#include "linalg/triangular_solve.hpp"
#include "linear_algebra/sparse_choleski.hpp"
#include "minimizers/evaluation_check.hpp"
#include "model/quadratic_prior.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The Cholesky factor of H at the mode: band, full or sparse.
class mode_factor {
 public:
  explicit mode_factor(const random_effects_hessian& H, laplace_approximation_calculator& c)
      : full_(H.full()), sparse_(H.sparse()), c_(c) {
    int ierr = 0;
    if (sparse_) {
      sparse_l_ = std::make_unique<sparse_choleski>(*c.sparse_hessian);
      ierr = sparse_l_->factor(*c.sparse_hessian) ? 0 : 1;
    } else if (full_) {
      full_l_ = choleski_decomp_error(c.hessian, ierr);
    } else {
      band_l_ = quiet_choleski_decomp(*c.banded_hessian, ierr);
    }
    positive_ = ierr == 0;
  }
  bool positive_definite() const { return positive_; }

  // sum_i log L(i, i) = 1/2 log det H.
  double half_log_det(int n) const {
    if (sparse_) return 0.5 * sparse_l_->log_det();
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += std::log(full_ ? full_l_(i, i) : band_l_(i, i));
    return s;
  }
  // The adjoint of H: the weight of each of H's cells in 1/2 log det H.
  void set_adjoint(const random_effects_hessian& H, int n) const {
    if (full_) {
      const dmatrix z = selected_inverse(full_l_);
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) H.adjoint(i, j) = 0.5 * z(i, j);
      }
      return;
    }
    if (sparse_) {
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
      for (int j = i - bw + 1 > 1 ? i - bw + 1 : 1; j < i; ++j) H.adjoint(i, j) = z(i, j);
    }
  }
  // H^-1 b.
  dvector solve(const dvector& b) const {
    if (sparse_) return sparse_l_->solve(b);
    if (full_) return lower_triangular_solve_trans(full_l_, lower_triangular_solve(full_l_, b));
    return solve_trans(band_l_, ::solve(band_l_, b));
  }

 private:
  bool full_;
  bool sparse_;
  laplace_approximation_calculator& c_;
  bool positive_ = false;
  dmatrix full_l_;
  banded_lower_triangular_dmatrix band_l_;
  std::unique_ptr<sparse_choleski> sparse_l_;
};

}  // namespace

bool laplace_approximation_calculator::shared_effects_mode_and_hessian(function_minimizer* m,
                                                                       dvector& start,
                                                                       int& failed) {
  const int nu = num_random_effects;
  uhat = current_random_effects(nu);
  if (zero_start_flag) uhat.initialize();
  start.allocate(1, nu);
  start = uhat;
  do_newton_raphson_state_space(m, 0.0, failed);
  if (failed) return false;
  // The Newton passes counted the calls (a model with quadratic priors
  // skips the detection that counts them first).
  if (separable_function_values == nullptr ||
      separable_function_values->indexmax() != num_separable_calls) {
    delete separable_function_values;
    separable_function_values = new dvector(1, num_separable_calls);
  }
  const random_effects_hessian H(*this);
  H.initialize();
  laplace_gradient.initialize();
  banded_dux.initialize();
  separable_function_values->initialize();
  separable_pass(separable_pass_code::laplace_terms, m);
  if (quadratic_prior::num_quadratic_prior > 0) {
    quadratic_prior::get_M_calculations();
    quadratic_prior::get_cHessian_contribution(hessian, num_fixed_effects);
  }
  return true;
}

double laplace_approximation_calculator::give_up_shared_effects(const dvector& start,
                                                                int& failed) {
  uhat = start;
  set_random_effects(start);
  failed = 1;
  return failed_trial_value;
}

double laplace_approximation_calculator::banded_laplace_approximation(function_minimizer* m,
                                                                      int& failed) {
  const int nu = num_random_effects;
  const int nf = num_fixed_effects;
  dvector start;
  if (!shared_effects_mode_and_hessian(m, start, failed)) {
    return give_up_shared_effects(start, failed);
  }
  const random_effects_hessian H(*this);
  double g_at_mode = 0.0;
  for (int i = 1; i <= num_separable_calls; ++i) g_at_mode += (*separable_function_values)(i);

  const mode_factor L(H, *this);
  if (!L.positive_definite()) {
    std::cerr << "The Hessian of the random effects is not positive definite at their mode\n";
    return give_up_shared_effects(start, failed);
  }
  L.set_adjoint(H, nu);
  banded_x_adjoint.initialize();
  banded_u_adjoint.initialize();
  H.initialize();
  separable_pass(separable_pass_code::hessian_adjoint, m);

  const dvector w = L.solve(banded_u_adjoint);
  for (int k = 1; k <= nf; ++k) {
    double cross = 0.0;
    for (int i = 1; i <= nu; ++i) cross += w(i) * banded_dux(i, k);
    laplace_gradient(k) += banded_x_adjoint(k) - cross;
  }
  // The adjoint of the full matrix is half its inverse.
  if (quadratic_prior::num_quadratic_prior > 0) {
    g_at_mode += quadratic_prior::get_laplace_contribution(2.0 * hessian_adjoint, w,
                                                           laplace_gradient, nf);
  }
  return g_at_mode + L.half_log_det(nu) - nu * separable_call_parts::half_log_two_pi;
}
