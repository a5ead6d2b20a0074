// The chain rule that carries an estimate v(x, u, H), taken at the mode u of
// the random effects with their Hessian H there, back to the fixed effects:
//
//   dv/dx = dv/dx|_(u,H) + a_x + (dv/du + a_u)' d uhat/dx,
//
// where a_x, a_u are the partials of sum (dv/dH) H by x and u, which the
// separable Hessian-adjoint pass gives from the calls' third derivatives,
// seeded with the adjoint of H in its layout's own store. With a
// block-diagonal H that pass gives a_x + a_u' d uhat/dx call by call.
#pragma once

#include "containers/dvector.hpp"

class function_minimizer;
class hessian_factor;
class laplace_approximation_calculator;
class random_effects_hessian;

// a_x + (uadjoint + a_u)' d uhat/dx by the fixed effects' model values (the
// caller adds dv/dx|_(u,H), and scales by the model values' derivatives by
// x), with w = H^-1 (uadjoint + a_u) on the way.
dvector through_mode_and_hessian(laplace_approximation_calculator& calc,
                                 const random_effects_hessian& H, const hessian_factor& L,
                                 const dvector& uadjoint, function_minimizer* pmin, dvector& w);
