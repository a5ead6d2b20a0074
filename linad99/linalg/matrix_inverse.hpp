// The inverse of a constant square matrix by one LU decomposition (ludcmp)
// and a back-substitution per column of the identity; the second form also
// gives the log of the absolute determinant and its sign from the same
// factors. The argument is not changed; the result has its row range.
#pragma once

#include "containers/dmatrix.hpp"

// A matrix whose row range differs from its first row's column range writes
// " Error in dmatrix inv(_CONST dmatrix&) -- matrix not square " to standard
// error and is inverted over its row range, elements missing from it read as
// 0. A row of zeros gives ludcmp's singular-matrix message and goes on.
dmatrix inv(const dmatrix& m);
// The same; log_det = log |det m| and sign = its sign (1, -1, or 0 for a
// matrix with a row of zeros or a pivot that is not a number).
dmatrix inv(const dmatrix& m, double& log_det, int& sign);
