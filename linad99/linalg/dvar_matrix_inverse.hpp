// The inverse of a square variable matrix, recorded as one entry: the values
// are factored once and the inverse formed from the factors on values; the
// routine takes the adjoints of all the inverse's elements into the matrix
// by two matrix products with the inverse it kept.
#pragma once

#include "containers/dvar_matrix.hpp"

// The inverse over lb..ub x lb..ub, lb..ub the first row's columns. Rows
// lb..ub must exist and hold those columns, else "Error matrix not square in
// inv(dvar_matrix)" and status 1. A singular matrix (a row of zeros, or a
// pivot that is exactly 0) writes "Error in matrix inverse -- matrix
// singular in inv(dmatrix)" and ends with status 1. A 1 x 1 matrix is
// inverted by the recorded scalar division.
dvar_matrix inv(const dvar_matrix& m);

void dfinvpret();
