// Modified Gram-Schmidt: projecting the partly reduced row, rather than the
// original one, keeps the rows orthogonal to working accuracy even when the
// power functions they start from are nearly parallel.
#include "linalg/row_orthonormalisation.hpp"

#include "arith/dvector_arithmetic.hpp"
#include "arith/dvector_reductions.hpp"

void orthonormalise_rows(dmatrix& b) {
  for (int r = b.rowmin(); r <= b.rowmax(); ++r) {
    dvector& row = b(r);
    for (int q = b.rowmin(); q < r; ++q) {
      const dvector& earlier = b(q);
      const double t = row * earlier;
      for (int j = row.indexmin(); j <= row.indexmax(); ++j) row.elem(j) -= t * earlier.elem(j);
    }
    row /= norm(row);
  }
}
