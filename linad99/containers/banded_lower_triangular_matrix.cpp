// Construction and conversion to a full matrix of the lower-triangular band
// matrices. The constant band starts zeroed, as the factorisations that fill
// it expect; the variable band is zeroed by its recorded initialize().
#include "containers/banded_lower_triangular_matrix.hpp"

#include "recording/saved_matrix_positions.hpp"

banded_lower_triangular_dmatrix::banded_lower_triangular_dmatrix(int min, int max, int bw)
    : banded_store(min, max, bw) {
  initialize();
}

banded_lower_triangular_dmatrix::banded_lower_triangular_dmatrix(const dvar_matrix_position& pos)
    : banded_store(pos.row_max - pos.row_min + 1, dmatrix(pos)) {}

banded_lower_triangular_dmatrix::operator dmatrix() const {
  if (!d.get_shape()) return dmatrix();
  const int lb = indexmin();
  const int ub = indexmax();
  dmatrix full(lb, ub, lb, ub);
  for (int i = lb; i <= ub; ++i) {
    for (int j = lb; j <= ub; ++j) {
      full.elem(i, j) = (i >= j && i - j < bw) ? (*this)(i, j) : 0.0;
    }
  }
  return full;
}
