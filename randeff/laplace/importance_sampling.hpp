// Importance sampling of the random-effects integral around the mode: the
// random effects are set to uhat + tau_k for fixed standard-normal draws
// eps_k (the calculator's epsilon), tau_k = C eps_k with C C' = H^-1, and
//
//   -log int exp(-f) du  ~  -log mean_k exp(-(f(uhat + tau_k) - |eps_k|^2 / 2))
//                           - (n_u / 2) log 2 pi + 1/2 log det H.
//
// Each estimate returns that value and its derivatives with respect to the
// fixed effects x, the mode u and the entries of H (the adjoint outputs,
// written through their references); random_effects_estimate carries them back
// to the fixed effects.
#pragma once

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"

class banded_symmetric_dmatrix;
class function_minimizer;
class laplace_approximation_calculator;

// Full Hessian H (n_u x n_u).
double calculate_importance_sample(const dvector& x, const dvector& u0, const dmatrix& H,
                                   const dvector& xadjoint, const dvector& uadjoint,
                                   const dmatrix& Hadjoint, function_minimizer* pmin);
// Banded Hessian; the model keeps the random effects of the last sample.
double calculate_importance_sample(const dvector& x, const dvector& u0,
                                   const banded_symmetric_dmatrix& H, const dvector& xadjoint,
                                   const dvector& uadjoint, const banded_symmetric_dmatrix& Hadjoint,
                                   function_minimizer* pmin);
// Full Hessian, the samples in is_funnel_groups groups, each recorded as one
// funnel so that the recording does not grow with the number of samples.
double calculate_importance_sample_funnel(const dvector& x, const dvector& u0, const dmatrix& H,
                                          const dvector& xadjoint, const dvector& uadjoint,
                                          const dmatrix& Hadjoint, function_minimizer* pmin);
// Block-diagonal Hessian (one block per separable call, the calculator's
// block_diagonal_hessian): each call's integral is estimated on its own from
// the same draws, its weights its own. The Hessian adjoint goes to the
// calculator's block_diagonal_hessian_adjoint.
double calculate_importance_sample_block_diagonal(const dvector& x, const dvector& u0,
                                                  const dvector& xadjoint, const dvector& uadjoint,
                                                  function_minimizer* pmin);

// -is N [seed], -isf G and -isdiag for the calculator of a fit, and the draws.
void read_importance_sampling_options(laplace_approximation_calculator& calc);
