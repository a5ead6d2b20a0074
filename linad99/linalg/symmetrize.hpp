// The symmetric part of a constant square matrix: (M + M') / 2, each pair
// averaged once and stored in both places, the diagonal copied.
#pragma once

#include "containers/dmatrix.hpp"

// The result's rows and columns are m's row range. A first row whose column
// range differs from the row range writes " Non square matrix passed to
// dmatrix symmetrize" and ends with status 1.
dmatrix symmetrize(const dmatrix& m);
