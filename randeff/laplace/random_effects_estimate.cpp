// The flow of the estimates (see the header).
#include "laplace/random_effects_estimate.hpp"

#include <iostream>

#include "arith/dmatrix_arithmetic.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "df1b2/initial_df1b2params.hpp"
#include "laplace/compensated_sum.hpp"
#include "laplace/estimate_choice.hpp"
#include "laplace/fixed_effects_chain_rule.hpp"
#include "laplace/hessian_factor.hpp"
#include "laplace/importance_sampling.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
#include "laplace/separable_call_parts.hpp"
#include "model/quadratic_prior.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// The block-diagonal Laplace approximation: the separable pass gives each
// call's value, its block's 1/2 log det and its gradient, the block's
// dependence on x and on the call's mode included, and the largest gradient
// component by the random effects, which says whether they are the mode.
double block_diagonal_laplace(laplace_approximation_calculator& calc, function_minimizer* pmin) {
  calc.laplace_gradient.initialize();
  initial_df1b2params::cobjfun = 0.0;
  calc.separable_function_values->initialize();
  calc.max_separable_g = 0.0;
  calc.separable_pass(separable_pass_code::laplace_terms, pmin);
  compensated_sum total;
  total.add(initial_df1b2params::cobjfun);
  for (int i = 1; i <= calc.num_separable_calls; ++i) total.add((*calc.separable_function_values)(i));
  return total.value();
}

// Step 2 for the Laplace approximation of a banded or full H: g at the mode
// (from the Laplace pass, with laplace_gradient = dg/dx) and 1/2 log det H =
// sum_i log L(i, i), H = L L'. Its derivative by H needs H^-1 only where H
// has cells (inside the band, or on the sparse form's pattern): the
// selected inverse Z from L, at the cost of the factorisation, weights the
// cells (Z(i, i)/2 on the diagonal, Z(i, j) below it for the band and the
// sparse form, which hold each pair once; Z/2 for the dense full matrix).
double laplace_at_mode(laplace_approximation_calculator& calc, const random_effects_hessian& H,
                       const hessian_factor& L) {
  compensated_sum g_at_mode;
  for (int i = 1; i <= calc.num_separable_calls; ++i) g_at_mode.add((*calc.separable_function_values)(i));
  L.set_log_det_adjoint(H);
  return g_at_mode.value() + L.half_log_det() -
         calc.num_random_effects * separable_call_parts::half_log_two_pi;
}

// Step 2 for the estimates off the mode: xadjoint and uadjoint receive the
// estimate's derivatives by x and u.
double estimate_off_mode(laplace_approximation_calculator& calc, integral_method method,
                         const random_effects_hessian& H, const dvector& x, dvector& xadjoint,
                         dvector& uadjoint, function_minimizer* pmin) {
  if (method == integral_method::gauss_hermite) {
    return calc.gh_dimension > 1
               ? calc.do_gauss_hermite_block_diagonal_multi(x, calc.uhat, xadjoint, uadjoint, pmin)
               : calc.do_gauss_hermite_block_diagonal(x, calc.uhat, xadjoint, uadjoint, pmin);
  }
  if (method == integral_method::importance_sampling) {
    if (H.block_diagonal()) {
      return calculate_importance_sample_block_diagonal(x, calc.uhat, xadjoint, uadjoint, pmin);
    }
    if (H.layout() == hessian_layout::band) {
      const double v = calculate_importance_sample(x, calc.uhat, *calc.banded_hessian, xadjoint,
                                                   uadjoint, *calc.banded_hessian_adjoint, pmin);
      // That estimate leaves the last sample's random effects in the model.
      set_random_effects(calc.uhat);
      return v;
    }
  }
  const int nu = calc.num_random_effects;
  const dmatrix full = H.written_out();
  dmatrix adjoint(1, nu, 1, nu);
  const double v =
      method == integral_method::grouped_importance_sampling
          ? calculate_importance_sample_funnel(x, calc.uhat, full, xadjoint, uadjoint, adjoint, pmin)
          : calculate_importance_sample(x, calc.uhat, full, xadjoint, uadjoint, adjoint, pmin);
  H.fold_adjoint(adjoint);
  return v;
}

}  // namespace

double random_effects_estimate(laplace_approximation_calculator& calc, const dvector& x,
                               dvector& x_gradient, function_minimizer* pmin, int& failed) {
  const integral_method method = choice_of(calc).method;
  const random_effects_hessian H(calc);
  if (H.block_diagonal() && method == integral_method::laplace) {
    return block_diagonal_laplace(calc, pmin);
  }

  // Step 1.
  dvector start;
  if (H.block_diagonal()) {
    calc.separable_pass(separable_pass_code::hessian_blocks, pmin);
  } else if (!calc.shared_effects_mode_and_hessian(pmin, start, failed)) {
    return calc.give_up_shared_effects(start, failed);
  }
  const hessian_factor L(H, calc);
  if (!L.positive_definite()) {
    std::cerr << "The Hessian of the random effects is not positive definite at their mode\n";
    return calc.give_up_shared_effects(start, failed);
  }

  // Step 2.
  const int nu = calc.num_random_effects;
  dvector uadjoint(1, nu);
  double v = 0.0;
  if (method == integral_method::laplace) {
    // The Laplace term depends on the mode through H alone.
    uadjoint.initialize();
    v = laplace_at_mode(calc, H, L);
  } else {
    calc.laplace_gradient.initialize();
    v = estimate_off_mode(calc, method, H, x, x_gradient, uadjoint, pmin);
  }

  // Step 3.
  dvector w;
  calc.laplace_gradient += through_mode_and_hessian(calc, H, L, uadjoint, pmin, w);
  // A prior gives H its precision, which moves with the fixed effects (a
  // prior makes H full and dense, so its adjoint is the whole matrix).
  if (quadratic_prior::num_quadratic_prior > 0) {
    if (method == integral_method::laplace) {
      // The dense adjoint is half H's inverse.
      v += quadratic_prior::get_laplace_contribution(2.0 * calc.hessian_adjoint, w,
                                                     calc.laplace_gradient, calc.num_fixed_effects);
    } else {
      quadratic_prior::get_hessian_adjoint_contribution(calc.hessian_adjoint, w, calc.laplace_gradient,
                                                        calc.num_fixed_effects);
    }
  }
  return v;
}
