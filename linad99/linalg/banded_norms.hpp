// Norms of symmetric band matrices, over every element of the full matrix:
// each stored element below the diagonal counts twice.
#pragma once

#include "containers/banded_symmetric_matrix.hpp"

// The sum of squares of all elements; 0 for an empty band.
double norm2(const banded_symmetric_dmatrix& s);
// sqrt(norm2(s)).
double norm(const banded_symmetric_dmatrix& s);
