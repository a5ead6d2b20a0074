// Cholesky factors of symmetric positive-definite variable matrices with
// exact derivatives: the plain factor, a factor whose pivots are floored
// smoothly with a penalty for the flooring, and the positive-definite matrix
// L L' built from the floored factor. Only the lower triangle of the input is
// read, and derivatives reach only the lower triangle. Each factorisation is
// one gradient-stack entry: the forward step factors the values once and
// saves them; its derivative routine recomputes the factor from them.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "variables/prevariable.hpp"

// In every form a first row whose column count differs from the row count,
// or a row that does not hold the first row's columns, writes "Error in
// chol_decomp. Matrix not square" and ends with status 1.

// L with L L' = m, with m's row origin and first-row column origin and 0
// above the diagonal. A pivot <= 0 writes "Error matrix not positive definite
// in choleski_decomp" and ends with status 1. A 1 x 1 matrix gives the
// recorded square root of its element.
dvar_matrix choleski_decomp(const dvar_matrix& m);
void dfcholeski_decomp();

// The same with every pivot p replaced by posfun(p, eps, pen): p itself when
// p >= eps, else eps / (2 - p / eps), charging 0.01 (p - eps)^2 to the penalty
// pen. fpen's value becomes the total penalty, a variable depending on m
// (its old value is overwritten, unrecorded). Never fails; eps should be
// positive, and it receives no derivative.
dvar_matrix choleski_decomp_positive(const dvar_matrix& m, double eps, dvariable& fpen);
void dfcholeski_decomp_positive();

// L L' for L = choleski_decomp_positive(m, eps, fpen).
dvar_matrix positive_definite_matrix(const dvar_matrix& m, double eps, dvariable& fpen);
