// Entries of the inverse Z of a symmetric positive-definite matrix S = L L'
// from its Cholesky factor L, computed only where L's band reaches (the
// selected inverse). The recursion runs from the last row up:
//
//   Z(i, j) = (delta_ij / L(i, i) - sum_{k > i} L(k, i) Z(k, j)) / L(i, i),   j >= i,
//
// which follows from L' Z = L^-1, upper triangular with diagonal 1/L(i, i);
// it reads only entries of Z inside the band, so a band of width w costs
// order n w^2, like the factorisation itself (Takahashi's equations).
#pragma once

#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/banded_symmetric_matrix.hpp"
#include "containers/dmatrix.hpp"

// The band of S^-1 for the band factor L of S: the bandwidth and index range of L.
banded_symmetric_dmatrix selected_inverse(const banded_lower_triangular_dmatrix& l);
// The whole of S^-1 from the lower triangle of a full factor L (elements
// above its diagonal are never read), over L's rows in both directions.
dmatrix selected_inverse(const dmatrix& l);
