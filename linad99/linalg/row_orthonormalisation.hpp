// Modified Gram-Schmidt on the rows of a constant matrix, the step shared by
// the orthonormal polynomial bases and the lower-triangular difference basis.
#pragma once

#include "containers/dmatrix.hpp"

// Rows are taken in increasing order: each is made orthogonal to the earlier,
// already normalised rows one at a time (every projection uses the row as
// reduced so far) and then divided by its Euclidean length. A row that
// becomes zero is divided by 0 and ends non-finite; nothing is tested.
void orthonormalise_rows(dmatrix& b);
