// The importance-sampling estimate in place of the Laplace term, at the mode
// of the random effects. The estimate v(x, u, H) comes with its derivatives
// by x, by the mode u and by the Hessian's entries; the total derivative by
// x adds the mode's and the Hessian's dependence on x:
//
//   dv/dx = dv/dx|_(u,H) + (dv/du + a_u) (du/dx) + a_x,  du/dx = -H^-1 d2f/du dx,
//
// where a_x, a_u are the partials of sum (dv/dH) H by x and u, from the
// separable adjoint pass (block_diagonal_flag 3), which replays each call's
// third derivatives seeded with dv/dH. A block-diagonal H is sampled call by
// call; a banded or full one as a whole (the grouped estimate of a band
// works on the band written out in full).
#include "laplace/importance_sampling.hpp"

#include <algorithm>
#include <iostream>

#include "arith/dmatrix_products.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "containers/d3_array.hpp"
#include "linalg/banded_cholesky.hpp"
#include "linalg/banded_solve.hpp"
#include "linalg/cholesky.hpp"
#include "linalg/linear_solve.hpp"
#include "laplace/not_available_yet.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
#include "minimizers/evaluation_check.hpp"
#include "model/quadratic_prior.hpp"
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

// H positive definite: the estimates factor it.
bool positive_definite(const laplace_approximation_calculator& calc) {
  int ierr = 0;
  if (calc.hesstype == 4) {
    choleski_decomp_error(calc.hessian, ierr);
  } else {
    quiet_choleski_decomp(*calc.banded_hessian, ierr);
  }
  return ierr == 0;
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

double block_diagonal_objective(laplace_approximation_calculator& calc, const dvector& x,
                                const dvector& scale, dvector& g, function_minimizer* pmin) {
  const int nx = calc.num_fixed_effects;
  const int nu = calc.num_random_effects;
  // The blocks of H at the mode, their cross blocks and the calls' lists.
  calc.separable_pass(6, pmin);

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
  calc.separable_pass(3, pmin);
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
  const random_effects_hessian H(calc);
  if (!positive_definite(calc)) {
    std::cerr << "The Hessian of the random effects is not positive definite at their mode\n";
    return calc.give_up_shared_effects(start, failed);
  }

  dvector xadjoint(1, nx);
  dvector uadjoint(1, nu);
  double v = 0.0;
  if (calc.hesstype == 4) {
    dmatrix Hadjoint(1, nu, 1, nu);
    v = calc.is_funnel_groups > 0
            ? calculate_importance_sample_funnel(x, calc.uhat, calc.hessian, xadjoint, uadjoint,
                                                 Hadjoint, pmin)
            : calculate_importance_sample(x, calc.uhat, calc.hessian, xadjoint, uadjoint, Hadjoint,
                                          pmin);
    calc.hessian_adjoint = Hadjoint;
  } else if (calc.is_funnel_groups > 0) {
    dmatrix Hadjoint(1, nu, 1, nu);
    v = calculate_importance_sample_funnel(x, calc.uhat, full_from_band(*calc.banded_hessian),
                                           xadjoint, uadjoint, Hadjoint, pmin);
    band_from_full(*calc.banded_hessian_adjoint, Hadjoint);
  } else {
    v = calculate_importance_sample(x, calc.uhat, *calc.banded_hessian, xadjoint, uadjoint,
                                    *calc.banded_hessian_adjoint, pmin);
    // That estimate leaves the last sample's random effects in the model.
    set_random_effects(calc.uhat);
  }

  calc.banded_x_adjoint.initialize();
  calc.banded_u_adjoint.initialize();
  H.initialize();
  calc.separable_pass(3, pmin);
  dvector b(1, nu);
  for (int i = 1; i <= nu; ++i) b(i) = calc.banded_u_adjoint(i) + uadjoint(i);
  const dvector w = calc.hesstype == 4 ? solve(calc.hessian, b) : solve(*calc.banded_hessian, b);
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
  if (quadratic_prior::num_quadratic_prior > 0) {
    not_available("Importance sampling of a model with quadratic priors");
    return failed_trial_value;
  }
  if (calc.hesstype == 3 || calc.hesstype == 4) {
    return shared_effects_objective(calc, x, scale, g, pmin, failed);
  }
  return block_diagonal_objective(calc, x, scale, g, pmin);
}
