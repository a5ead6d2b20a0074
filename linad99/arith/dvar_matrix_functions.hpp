// Elementwise functions of variable matrices. Each result has the argument's
// row range and, row by row, its column ranges, and is built row by row from
// the recorded vector function of the same name, which records the
// derivative; nothing here has a derivative routine of its own.
#pragma once

#include "containers/dvar_matrix.hpp"

// The bounded exponential of every element: exp below 60, a continuation
// of the same value and slope from 60 on that tends to 2 exp(60).
dvar_matrix mfexp(const dvar_matrix& m);
// exp of every element below b, exp(b) (with a line on standard output) at
// or above it.
dvar_matrix mfexp(const dvar_matrix& m, double b);
// The elementwise square; the result is allocated like m and each row's
// squares are copied in by the recorded vector assignment.
dvar_matrix square(const dvar_matrix& m);

dvar_matrix exp(const dvar_matrix& m);
dvar_matrix log(const dvar_matrix& m);
dvar_matrix sin(const dvar_matrix& m);
dvar_matrix cos(const dvar_matrix& m);
dvar_matrix tan(const dvar_matrix& m);
// sqr is the square root, like sqrt.
dvar_matrix sqrt(const dvar_matrix& m);
dvar_matrix sqr(const dvar_matrix& m);
