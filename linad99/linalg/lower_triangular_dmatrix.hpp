// The ragged lower-triangular constant matrix: a dmatrix whose row i over
// min..max holds only the columns min..i, and its conversions to full
// matrices. Everything a dmatrix offers (access, shifts, initialize, shallow
// copies) applies; elements above the diagonal do not exist.
#pragma once

#include "containers/dmatrix.hpp"

class lower_triangular_dmatrix : public dmatrix {
 public:
  lower_triangular_dmatrix() {}
  // Rows min..max, row i over columns min..i; the elements are not set.
  lower_triangular_dmatrix(int min, int max);
};

// The full symmetric matrix over T's rows: S(i,j) = S(j,i) = T(i,j), j <= i.
dmatrix symmetrize(const lower_triangular_dmatrix& t);
// The full matrix equal to T on and below the diagonal and 0 above it.
dmatrix fillout(const lower_triangular_dmatrix& t);
// The full matrix equal to T' (T(j,i) at (i,j) for j >= i) and 0 below.
dmatrix fillout_trans(const lower_triangular_dmatrix& t);
