// Determinant and log-determinant of a constant square matrix through the
// LU factors of a copy (ludcmp_det): the product of the pivots times the
// parity of the row interchanges. The argument is not changed.
#pragma once

#include "containers/dmatrix.hpp"

// A matrix whose row range differs from its first row's column range writes
// "Matrix not square in routine det()" and ends with status 1. A row of zeros
// gives +-0 without a message; an empty range gives 1.
double det(const dmatrix& m);
// log |det m|, and sign = its sign: 1, -1, or 0 for a row of zeros. The same
// square test; an empty range gives 0 with sign 1.
double ln_det(const dmatrix& m, int& sign);
