// Allocation of the lower-triangle symmetric matrix: the rows of a dmatrix,
// each given the columns up to and including its diagonal.
#include "containers/sdmatrix.hpp"

void sdmatrix::allocate(int n) {
  dmatrix::allocate(1, n);
  if (!shape) return;
  for (int j = 1; j <= n; ++j) m[j].allocate(1, j);
}
