// The band norms sum whole diagonals: a diagonal holds exactly its stretch
// of the band (banded_store.hpp), so nothing outside the band is counted.
#include "linalg/banded_norms.hpp"

#include <cmath>

#include "arith/dvector_reductions.hpp"

// |S|^2 = sum_i S(i, i)^2 + 2 sum_{0 < i - j < bw} S(i, j)^2
double norm2(const banded_symmetric_dmatrix& s) {
  if (!s.diagonals().get_shape()) return 0.0;
  double off = 0.0;
  for (int k = 1; k <= s.rowmax(); ++k) {
    const dvector diagonal = s(k);
    if (!!diagonal) off += norm2(diagonal);
  }
  return off + off + norm2(s(0));
}

double norm(const banded_symmetric_dmatrix& s) { return std::sqrt(norm2(s)); }
