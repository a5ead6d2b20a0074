// The estimates of the random-effects integral that move the random effects
// off their mode: importance sampling and Gauss-Hermite integration. Each is
// the same flow over every layout of the random-effects Hessian H:
//
//   1. the mode uhat and H there (the blocks of a block-diagonal H, found by
//      the block search already; a banded or full H's mode found here);
//   2. the variant's estimate v(x, uhat, H), recorded with x, uhat and H's
//      entries as independent variables, with its derivatives by all three
//      (H's into the layout's adjoint store);
//   3. the chain rule back to the fixed effects.
//
// The variants differ in step 2 only: Gauss-Hermite nodes call by call,
// importance samples call by call (block-diagonal H), on the band, or on H
// written out in full (plain or grouped).
#pragma once

#include "containers/dvector.hpp"

class function_minimizer;
class laplace_approximation_calculator;

// The calculator's estimate at the fixed effects x the model holds: its
// value (without the fixed effects' bound penalty), its derivative by x
// through the parameters' values alone in x_gradient and by the fixed
// effects' model values through the mode and H in the calculator's
// laplace_gradient. failed = 1 when no mode was found or H is not positive
// definite there.
double integral_estimate(laplace_approximation_calculator& calc, const dvector& x,
                         dvector& x_gradient, function_minimizer* pmin, int& failed);
