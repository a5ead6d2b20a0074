// What the covariance of fixed and random effects needs from a model whose
// random-effects Hessian is not block diagonal, in the ".luu" file (binary,
// the program name followed by ".luu"): int32 us, int32 nx, then A (us x us)
// and B (us x nx), float64 by rows, with
//
//   A = H^-1,  H = d2g/du2 at the mode (the random effects' conditional covariance),
//   B = -d2g/du dx,  x the unconstrained fixed effects,
//
// so that A B = du/dx, the derivative of the mode by the fixed effects. The
// report forms the random effects' covariance A + (A B) S (A B)' from them.
#pragma once

#include "containers/dvector.hpp"

class function_minimizer;

// At the mode the calculator holds for the fixed effects x: H and the cross
// block over all separable calls and quadratic priors, then the file.
void write_luu_file(function_minimizer& m, const dvector& x);

// What the report reads of the mode at x: the calculator's own blocks in a
// block-diagonal model, the ".luu" file in any other.
void keep_mode_derivatives(function_minimizer& m, const dvector& x);
