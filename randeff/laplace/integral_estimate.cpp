// The flow of the estimates off the mode (see the header).
#include "laplace/integral_estimate.hpp"

#include <iostream>

#include "laplace/estimate_choice.hpp"
#include "laplace/fixed_effects_chain_rule.hpp"
#include "laplace/hessian_factor.hpp"
#include "laplace/importance_sampling.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "laplace/random_effects_values.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

// Step 2: the variant's estimate at the mode, its derivatives by x and u in
// xadjoint and uadjoint, by H's entries in H's adjoint store.
double estimate_at_mode(laplace_approximation_calculator& calc, const random_effects_hessian& H,
                        const dvector& x, dvector& xadjoint, dvector& uadjoint,
                        function_minimizer* pmin) {
  const integral_method method = choice_of(calc).method;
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
  // Grouped sampling in every layout, and plain sampling where H is neither block diagonal nor
  // banded, work on H as one full nu by nu matrix, whose derivatives need a matrix of the same
  // shape.
  const int nu = calc.num_random_effects;
  const dmatrix full = H.written_out();
  dmatrix adjoint(1, nu, 1, nu);
  const double v =
      method == integral_method::grouped_importance_sampling
          ? calculate_importance_sample_funnel(x, calc.uhat, full, xadjoint, uadjoint, adjoint, pmin)
          : calculate_importance_sample(x, calc.uhat, full, xadjoint, uadjoint, adjoint, pmin);
  // The derivatives by the full matrix's entries go back into the layout's own store, where the
  // other paths leave theirs, so that the chain rule finds them in one place.
  H.fold_adjoint(adjoint);
  return v;
}

}  // namespace

double integral_estimate(laplace_approximation_calculator& calc, const dvector& x,
                         dvector& x_gradient, function_minimizer* pmin, int& failed) {
  const random_effects_hessian H(calc);
  dvector start;
  // The block search has already left the mode in calc.uhat, so one pass fills the blocks there
  // and start stays empty. The other layouts search for their mode here, which can fail.
  if (H.block_diagonal()) {
    calc.separable_pass(separable_pass_code::hessian_blocks, pmin);
  } else if (!calc.shared_effects_mode_and_hessian(pmin, start, failed)) {
    return calc.give_up_shared_effects(start, failed);
  }
  const hessian_factor L(H, calc);
  // Tested before anything is estimated, because the chain rule at the end takes this same factor.
  if (!L.positive_definite()) {
    std::cerr << "The Hessian of the random effects is not positive definite at their mode\n";
    return calc.give_up_shared_effects(start, failed);
  }

  dvector uadjoint(1, calc.num_random_effects);
  // x_gradient takes only the direct dependence on x; uadjoint and H's adjoint store hold the rest
  // until the next step carries it to the fixed effects. The caller multiplies laplace_gradient by
  // each model value's slope and adds x_gradient unscaled, so the two parts must stay apart.
  const double v = estimate_at_mode(calc, H, x, x_gradient, uadjoint, pmin);
  dvector w;
  calc.laplace_gradient = through_mode_and_hessian(calc, H, L, uadjoint, pmin, w);
  return v;
}
