// Products of symmetric band matrices with vectors, touching only the band:
// order n bw work and no full matrix.
#pragma once

#include "containers/banded_symmetric_matrix.hpp"
#include "containers/dvector.hpp"

// S x over S's index range; x must have that range, else "Incompatible
// sizes in banded matrix times vector" and status 1.
dvector operator*(const banded_symmetric_dmatrix& s, const dvector& x);
