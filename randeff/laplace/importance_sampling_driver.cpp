// The importance-sampling estimate in place of the Laplace term, at the mode
// the calculator has found. The estimate v(x, u, H) comes with its
// derivatives by x, by the mode u and by the Hessian's entries; the total
// derivative by x adds the mode's and the Hessian's dependence on x:
//
//   dv/dx = dv/dx|_(u,H) + (dv/du) (du/dx) + sum (dv/dH) (dH/dx),  du/dx = -H^-1 d2f/du dx,
//
// the last term from the separable adjoint pass (block_diagonal_flag 3),
// which replays each call's third derivatives seeded with dv/dH.
#include "laplace/importance_sampling.hpp"

#include "arith/dmatrix_products.hpp"
#include "containers/d3_array.hpp"
#include "laplace/not_available_yet.hpp"
#include "linalg/linear_solve.hpp"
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

}  // namespace

double importance_sampling_objective(laplace_approximation_calculator& calc, const dvector& x,
                                     const dvector& scale, dvector& g, function_minimizer* pmin) {
  if (calc.hesstype != 2) {
    not_available("Importance sampling with a banded or full random-effects Hessian");
    return 0.0;
  }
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
