// The progress and failure lines of the Hessian routines (both through the
// output hook ad_printf, silent when a host has set it to null), and the
// Hessian file built from gradients that the ordinary and the random-effects
// Hessian routines share.
#pragma once

#include <functional>

class dvector;
class independent_variables;

// "Estimating row %d out of %d for hessian\n".
void hess_calcreport(int i, int nvar);
// "Hessian does not appear to be positive definite\n".
void hess_errorreport();

// The gradient of the objective at x, into g.
using hessian_gradient = std::function<void(const independent_variables& x, dvector& g)>;
// The Hessian file of the active parameters at x from central differences of
// the gradient (rows by Richardson extrapolation of two step sizes), its
// hybrid flag and scale vector: four gradients a row, at the perturbed points
// only; x is left as it came, the parameters set from it.
void write_hessian_file(independent_variables& x, const hessian_gradient& gradient);
