// Construction, conversion to a full matrix and text output of the symmetric
// band matrices. The constant band starts zeroed so that a caller filling
// only part of the band never sums stale cells; the variable band is left as
// its cells are allocated and is zeroed by the recorded initialize().
#include "containers/banded_symmetric_matrix.hpp"

#include <ostream>

#include "recording/saved_matrix_positions.hpp"

banded_symmetric_dmatrix::banded_symmetric_dmatrix(int lb, int ub, int bw) : banded_store(lb, ub, bw) {
  initialize();
}

banded_symmetric_dmatrix::banded_symmetric_dmatrix(const dvar_matrix_position& pos)
    : banded_store(pos.row_max - pos.row_min + 1, dmatrix(pos)) {}

banded_symmetric_dmatrix::operator dmatrix() const {
  if (!d.get_shape()) return dmatrix();
  const int lb = indexmin();
  const int ub = indexmax();
  dmatrix full(lb, ub, lb, ub);
  for (int i = lb; i <= ub; ++i) {
    for (int j = lb; j <= ub; ++j) {
      const int gap = i >= j ? i - j : j - i;
      full.elem(i, j) = gap < bw ? (*this)(i, j) : 0.0;
    }
  }
  return full;
}

std::ostream& operator<<(std::ostream& s, const banded_symmetric_dmatrix& m) {
  if (!m.get_dmatrix().get_shape()) return s;
  const std::streamsize width = s.width();
  const dvector& diagonal = m.get_dmatrix()(0);
  const int lb = diagonal.indexmin();
  const int ub = diagonal.indexmax();
  for (int i = lb; i <= ub; ++i) {
    for (int j = lb; j <= ub; ++j) {
      const int high = i >= j ? i : j;
      const int low = i >= j ? j : i;
      s.width(width);
      if (high - low < m.bandwidth()) {
        s << m(high, low);
      } else {
        s << 0.0;
      }
      s << ' ';
    }
    s << std::endl;
  }
  return s;
}
