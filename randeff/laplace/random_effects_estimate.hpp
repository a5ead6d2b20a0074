// The estimate of the random-effects integral, -log int exp(-g(x, u)) du, at
// the fixed effects x: one flow over every layout of the random-effects
// Hessian H and every method, whose variants differ in one step only.
//
//   1. The mode uhat and H there: a block-diagonal H's blocks after the
//      block search (run by the caller), a banded or full H's mode found
//      by the Newton iteration, and H factored.
//   2. The estimate v(x, uhat, H) with its derivatives by x, by uhat and by
//      H's entries (into the layout's adjoint store):
//        the Laplace approximation g(x, uhat) + 1/2 log det H - (n_u / 2) log 2 pi,
//          the weights of H's cells in 1/2 log det H from the selected
//          inverse;
//        Gauss-Hermite nodes call by call (block-diagonal H);
//        importance samples call by call (block-diagonal H), on the band, or
//          on H written out in full (plain or grouped).
//   3. The chain rule back to the fixed effects (fixed_effects_chain_rule).
//
// A block-diagonal Laplace approximation makes steps 2 and 3 call by call
// within its separable pass, each call on its own block.
#pragma once

#include "containers/dvector.hpp"

class function_minimizer;
class laplace_approximation_calculator;

// The calculator's estimate at the fixed effects x the model holds: its
// value (without the fixed effects' bound penalty), its derivative by x
// through the parameters' values alone in x_gradient and by the fixed
// effects' model values in the calculator's laplace_gradient. failed = 1
// when no mode was found or H is not positive definite there.
double random_effects_estimate(laplace_approximation_calculator& calc, const dvector& x,
                               dvector& x_gradient, function_minimizer* pmin, int& failed);
