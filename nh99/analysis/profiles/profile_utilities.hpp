// Small numeric tools kept beside the profile report for model authors who
// build their own profile summaries: a smoothing filter, quadratic
// interpolation through three points, a vector as a column, an eigenvalue
// check of a matrix, and the step multipliers of a profile walk near its
// estimate. Nothing in the framework calls them.
#pragma once

#include <fstream>

#include "containers/dmatrix.hpp"

// v smoothed over its own bounds lo..hi: the weights 0.8, 0.2 at each end,
// 0.2, 0.6, 0.2 next to it, the five-point filter 0.1, 0.2, 0.4, 0.2, 0.1 on
// the next quarter of the length from each end, and the middle as it is. A
// vector of fewer than three elements is too short to smooth and is copied.
dvector smooth(const dvector& v);

// The parabola through (x[1], y[1]), (x[2], y[2]), (x[3], y[3]) at t
// (Lagrange's formula; the arrays are numbered from 1). Where two abscissae
// coincide: y[1] when x[1] meets another, otherwise y[2].
double polint(const double* x, const double* y, double t);

// v as the column matrix lo..hi by 1..1.
dmatrix trans(const dvector& v);

// For each eigenvalue lambda_k of the symmetric m with unit eigenvector e_k,
// a line "lambda_k  e_k'(m e_k)": the two agree when the pair is sound.
void get_ee(const dmatrix& m, const std::ofstream& ofs);

// 0, 0.5, 1 and 1.5 for k = 0..3, then 2.
double mult_factor(int k);
