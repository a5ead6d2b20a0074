// The lower-triangular basis of ones whose columns are the step functions
// starting at each point, and a printed check of how it relates to the
// orthonormal basis of the same steps.
#pragma once

#include "containers/dmatrix.hpp"

// Returns L, 1..n x 1..n, ones on and below the diagonal. Standard output
// gets precision 4 and width 10 and then: L; the diagonal of R = inv(L) M,
// where the columns of M are the upper-triangular rows of ones made
// orthonormal; R's superdiagonal (a leading 0, then R(j - 1, j)); L R(k) for
// the rows k = 1, 2, 3 of R that exist, and, when n >= 3, the dot products
// (L R(1)).(L R(3)) and (L R(2)).(L R(3)).
dmatrix seldif_basis(int n);
