// The importance-sampling estimate in place of the Laplace term, at the mode
// of the random effects. The estimate v(x, u, H) comes with its derivatives
// by x, by the mode u and by the Hessian's entries; the total derivative by
// x adds the mode's and the Hessian's dependence on x:
//
//   dv/dx = dv/dx|_(u,H) + (dv/du + a_u) (du/dx) + a_x,  du/dx = -H^-1 d2f/du dx,
//
// where a_x, a_u are the partials of sum (dv/dH) H by x and u, from the
// separable Hessian-adjoint pass, which replays each call's
// third derivatives seeded with dv/dH. A block-diagonal H is sampled call by
// call; a banded or full one as a whole (the grouped estimate of a band
// works on the band written out in full).
#include "laplace/importance_sampling.hpp"

#include <algorithm>
#include <iostream>

#include "arith/dmatrix_products.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "containers/compressed_triplet.hpp"
#include "containers/d3_array.hpp"
#include "linalg/banded_cholesky.hpp"
#include "linalg/banded_solve.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/linear_solve.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
#include "minimizers/evaluation_check.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The block-diagonal Hessian as one full matrix, and the blocks of a full
// adjoint back into the calculator's block adjoints.
dmatrix full_from_blocks(const laplace_approximation_calculator& calc) {
  const int nu = calc.num_random_effects;
  dmatrix H(1, nu, 1, nu);
  H.initialize();
  for (int i = 1; i <= calc.num_separable_calls; ++i) {
    const ivector& re = (*calc.block_diagonal_re_list)(i);
    const dmatrix& Hi = (*calc.block_diagonal_hessian)(i);
    for (int a = re.indexmin(); a <= re.indexmax(); ++a) {
      for (int b = re.indexmin(); b <= re.indexmax(); ++b) H(re(a), re(b)) = Hi(a, b);
    }
  }
  return H;
}

void blocks_from_full(laplace_approximation_calculator& calc, const dmatrix& Hadjoint) {
  for (int i = 1; i <= calc.num_separable_calls; ++i) {
    const ivector& re = (*calc.block_diagonal_re_list)(i);
    dmatrix& Ai = (*calc.block_diagonal_hessian_adjoint)(i);
    for (int a = re.indexmin(); a <= re.indexmax(); ++a) {
      for (int b = re.indexmin(); b <= re.indexmax(); ++b) Ai(a, b) = Hadjoint(re(a), re(b));
    }
  }
}

// The band written out in full, and a full adjoint folded onto the band,
// whose cell (i, j), i > j, stands for both (i, j) and (j, i).
dmatrix full_from_band(const banded_symmetric_dmatrix& B) {
  const int n = B.indexmax();
  const int bw = B.bandwidth();
  dmatrix H(1, n, 1, n);
  H.initialize();
  for (int i = 1; i <= n; ++i) {
    for (int j = std::max(1, i - bw + 1); j <= i; ++j) H(i, j) = H(j, i) = B(i, j);
  }
  return H;
}

void band_from_full(banded_symmetric_dmatrix& B, const dmatrix& A) {
  const int n = B.indexmax();
  const int bw = B.bandwidth();
  for (int i = 1; i <= n; ++i) {
    for (int j = std::max(1, i - bw + 1); j <= i; ++j) B(i, j) = i == j ? A(i, i) : A(i, j) + A(j, i);
  }
}

// The same for the sparse form, which also holds each pair once.
dmatrix full_from_sparse(const dcompressed_triplet& t, int n) {
  dmatrix H(1, n, 1, n);
  H.initialize();
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) H(t(1, k), t(2, k)) = H(t(2, k), t(1, k)) = t(k);
  return H;
}

void sparse_from_full(dcompressed_triplet& t, const dmatrix& A) {
  for (int k = t.indexmin(); k <= t.indexmax(); ++k) {
    const int i = t(1, k);
    const int j = t(2, k);
    t(k) = i == j ? A(i, i) : A(i, j) + A(j, i);
  }
}

// H of a band, dense or sparse layout written out in full.
dmatrix full_hessian(const laplace_approximation_calculator& calc, hessian_layout layout) {
  switch (layout) {
    case hessian_layout::band: return full_from_band(*calc.banded_hessian);
    case hessian_layout::sparse: return full_from_sparse(*calc.sparse_hessian, calc.num_random_effects);
    default: return calc.hessian;
  }
}

// The adjoint of a full H into the layout's own adjoint.
void fold_adjoint(laplace_approximation_calculator& calc, hessian_layout layout, const dmatrix& A) {
  switch (layout) {
    case hessian_layout::band: band_from_full(*calc.banded_hessian_adjoint, A); break;
    case hessian_layout::sparse: sparse_from_full(*calc.sparse_hessian_adjoint, A); break;
    default: calc.hessian_adjoint = A;
  }
}

double block_diagonal_objective(laplace_approximation_calculator& calc, const dvector& x,
                                const dvector& scale, dvector& g, function_minimizer* pmin) {
  const int nx = calc.num_fixed_effects;
  const int nu = calc.num_random_effects;
  // The blocks of H at the mode, their cross blocks and the calls' lists.
  calc.separable_pass(separable_pass_code::hessian_blocks, pmin);

  dvector xadjoint(1, nx);
  dvector uadjoint(1, nu);
  double v = 0.0;
  if (calc.is_funnel_groups > 0) {
    const dmatrix H = full_from_blocks(calc);
    dmatrix Hadjoint(1, nu, 1, nu);
    v = calculate_importance_sample_funnel(x, calc.uhat, H, xadjoint, uadjoint, Hadjoint, pmin);
    blocks_from_full(calc, Hadjoint);
  } else {
    v = calculate_importance_sample_block_diagonal(x, calc.uhat, xadjoint, uadjoint, pmin);
  }

  calc.is_gradient.initialize();
  calc.separable_pass(separable_pass_code::hessian_adjoint, pmin);
  // Through the mode: block_diagonal_dux holds -d2f/du dx, so H^-1 times it is du/dx.
  dvector through_model(1, nx);
  through_model = calc.is_gradient;
  for (int i = 1; i <= calc.num_separable_calls; ++i) {
    const ivector& re = (*calc.block_diagonal_re_list)(i);
    if (re.indexmax() < 1) continue;
    dvector ui(1, re.indexmax());
    for (int a = 1; a <= re.indexmax(); ++a) ui(a) = uadjoint(re(a));
    const dvector d = solve((*calc.block_diagonal_hessian)(i), ui) * (*calc.block_diagonal_dux)(i);
    const ivector& fe = (*calc.block_diagonal_fe_list)(i);
    for (int b = fe.indexmin(); b <= fe.indexmax(); ++b) through_model(fe(b)) += d(b);
  }
  for (int j = 1; j <= nx; ++j) g(j) = xadjoint(j) + through_model(j) * scale(j);
  return v;
}

double shared_effects_objective(laplace_approximation_calculator& calc, const dvector& x,
                                const dvector& scale, dvector& g, function_minimizer* pmin,
                                int& failed) {
  const int nx = calc.num_fixed_effects;
  const int nu = calc.num_random_effects;
  dvector start;
  if (!calc.shared_effects_mode_and_hessian(pmin, start, failed)) {
    return calc.give_up_shared_effects(start, failed);
  }
  const estimate_choice choice = choice_of(calc);
  // The band's own estimate works on the band; every other on H in full.
  const bool on_band = choice.layout == hessian_layout::band &&
                       choice.method == integral_method::importance_sampling;
  dmatrix H;
  int ierr = 0;
  if (on_band) {
    quiet_choleski_decomp(*calc.banded_hessian, ierr);
  } else {
    H = full_hessian(calc, choice.layout);
    choleski_decomp_error(H, ierr);
  }
  if (ierr != 0) {
    std::cerr << "The Hessian of the random effects is not positive definite at their mode\n";
    return calc.give_up_shared_effects(start, failed);
  }

  dvector xadjoint(1, nx);
  dvector uadjoint(1, nu);
  double v = 0.0;
  if (on_band) {
    v = calculate_importance_sample(x, calc.uhat, *calc.banded_hessian, xadjoint, uadjoint,
                                    *calc.banded_hessian_adjoint, pmin);
    // That estimate leaves the last sample's random effects in the model.
    set_random_effects(calc.uhat);
  } else {
    dmatrix Hadjoint(1, nu, 1, nu);
    v = choice.method == integral_method::grouped_importance_sampling
            ? calculate_importance_sample_funnel(x, calc.uhat, H, xadjoint, uadjoint, Hadjoint, pmin)
            : calculate_importance_sample(x, calc.uhat, H, xadjoint, uadjoint, Hadjoint, pmin);
    fold_adjoint(calc, choice.layout, Hadjoint);
  }

  calc.banded_x_adjoint.initialize();
  calc.banded_u_adjoint.initialize();
  random_effects_hessian(calc).initialize();
  calc.separable_pass(separable_pass_code::hessian_adjoint, pmin);
  dvector b(1, nu);
  for (int i = 1; i <= nu; ++i) b(i) = calc.banded_u_adjoint(i) + uadjoint(i);
  const dvector w = on_band ? solve(*calc.banded_hessian, b) : solve(H, b);
  for (int k = 1; k <= nx; ++k) {
    double cross = 0.0;
    for (int i = 1; i <= nu; ++i) cross += w(i) * calc.banded_dux(i, k);
    g(k) = xadjoint(k) + (calc.banded_x_adjoint(k) - cross) * scale(k);
  }
  return v;
}

}  // namespace

double importance_sampling_objective(laplace_approximation_calculator& calc, const dvector& x,
                                     const dvector& scale, dvector& g, function_minimizer* pmin,
                                     int& failed) {
  if (choice_of(calc).layout != hessian_layout::block_diagonal) {
    return shared_effects_objective(calc, x, scale, g, pmin, failed);
  }
  return block_diagonal_objective(calc, x, scale, g, pmin);
}
