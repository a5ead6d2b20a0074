// The chain rule back to the fixed effects (see the header).
#include "laplace/fixed_effects_chain_rule.hpp"

#include "laplace/estimate_choice.hpp"
#include "laplace/hessian_factor.hpp"
#include "laplace/random_effects_hessian.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

// Pulls the adjoint of H back to the fixed effects with one hessian_adjoint pass, then one solve
// through L. With blocks, that pass leaves its complete share in is_gradient, so only uadjoint
// goes through the mode. Otherwise the pass leaves separate parts by x and by u.
dvector through_mode_and_hessian(laplace_approximation_calculator& calc,
                                 const random_effects_hessian& H, const hessian_factor& L,
                                 const dvector& uadjoint, function_minimizer* pmin, dvector& w) {
  const int nx = calc.num_fixed_effects;
  if (H.block_diagonal()) {
    calc.is_gradient.initialize();
    calc.separable_pass(separable_pass_code::hessian_adjoint, pmin);
    dvector d = L.through_mode(uadjoint, w);
    for (int k = 1; k <= nx; ++k) d(k) += calc.is_gradient(k);
    return d;
  }
  calc.banded_x_adjoint.initialize();
  calc.banded_u_adjoint.initialize();
  H.initialize();
  calc.separable_pass(separable_pass_code::hessian_adjoint, pmin);
  dvector a(1, calc.num_random_effects);
  // Both u parts are summed first, so a single solve carries them to x.
  for (int i = 1; i <= calc.num_random_effects; ++i) a(i) = calc.banded_u_adjoint(i) + uadjoint(i);
  dvector d = L.through_mode(a, w);
  for (int k = 1; k <= nx; ++k) d(k) += calc.banded_x_adjoint(k);
  return d;
}
