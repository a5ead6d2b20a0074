// Symmetric part of a constant matrix, the first step of the eigenproblem.
#include "linalg/symmetrize.hpp"

#include "engine/exit_hooks.hpp"
#include "linalg/square_shape.hpp"

// Builds the result in a new matrix, visiting each pair below the diagonal once, so m stays
// unchanged.
dmatrix symmetrize(const dmatrix& m) {
  if (!has_square_index_range(m)) {
    ad_fatal(" Non square matrix passed to dmatrix symmetrize\n", 1);
    return dmatrix();
  }
  // The square check passes a matrix without rows, so it leaves before its bounds are read.
  if (has_no_rows(m)) return dmatrix();
  const int min = m.rowmin(), max = m.rowmax();
  dmatrix r(min, max, min, max);
  for (int i = min; i <= max; ++i) {
    r(i, i) = m(i, i);
    for (int j = min; j < i; ++j) {
      // For m(2, 1) = 4 and m(1, 2) = 2 both places get 3.
      const double average = 0.5 * (m(i, j) + m(j, i));
      r(i, j) = average;
      r(j, i) = average;
    }
  }
  return r;
}
