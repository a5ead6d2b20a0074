// The one recursion of the selected inverse over accessors numbered from 0,
// run on the diagonals of a band factor or on the lower triangle of a full one.
#include "linalg/selected_inverse.hpp"

#include <algorithm>

namespace {

// l(i, j) reads L for 0 <= i - j < bw; z(i, j) reads and z.set(i, j, v)
// writes the symmetric Z for |i - j| < bw.
template <class L, class Z>
void selected_inverse_steps(int n, int bw, const L& l, Z& z) {
  for (int i = n - 1; i >= 0; --i) {
    const int last = std::min(n - 1, i + bw - 1);
    const double d = 1.0 / l(i, i);
    // Right to left, so Z(i, k), k > i, is there when the diagonal needs it as Z(k, i).
    for (int j = last; j >= i; --j) {
      double t = j == i ? d : 0.0;
      for (int k = i + 1; k <= last; ++k) t -= l(k, i) * z(k, j);
      z.set(i, j, t * d);
    }
  }
}

struct band_inverse {
  banded_symmetric_dmatrix& z;
  int m0;
  double operator()(int i, int j) const { return z(m0 + i, m0 + j); }
  void set(int i, int j, double v) { z(m0 + i, m0 + j) = v; }
};

struct full_inverse {
  dmatrix& z;
  int r0;
  int c0;
  double operator()(int i, int j) const { return z(r0 + i, c0 + j); }
  void set(int i, int j, double v) {
    z(r0 + i, c0 + j) = v;
    z(r0 + j, c0 + i) = v;
  }
};

}  // namespace

banded_symmetric_dmatrix selected_inverse(const banded_lower_triangular_dmatrix& l) {
  if (!l.diagonals().get_shape()) return banded_symmetric_dmatrix();
  const int m0 = l.indexmin();
  const int n = l.indexmax() - m0 + 1;
  const int bw = std::min(l.bandwidth(), n);
  banded_symmetric_dmatrix z(m0, l.indexmax(), l.bandwidth());
  band_inverse zi{z, m0};
  selected_inverse_steps(n, bw, [&](int i, int j) { return l(m0 + i, m0 + j); }, zi);
  return z;
}

dmatrix selected_inverse(const dmatrix& l) {
  const int r0 = l.rowmin();
  const int n = l.rowmax() - r0 + 1;
  dmatrix z(r0, l.rowmax(), r0, l.rowmax());
  if (n <= 0) return z;
  const int c0 = l(r0).indexmin();
  full_inverse zi{z, r0, r0};
  selected_inverse_steps(n, n, [&](int i, int j) { return l(r0 + i, c0 + j); }, zi);
  return z;
}
