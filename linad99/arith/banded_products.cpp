// The band is stored by diagonals, so the product runs diagonal by diagonal:
// each stored element below the diagonal stands for itself and its mirror.
#include "arith/banded_products.hpp"

#include "engine/exit_hooks.hpp"

dvector operator*(const banded_symmetric_dmatrix& s, const dvector& x) {
  if (!s.diagonals().get_shape()) return dvector();
  const int lo = s.indexmin();
  const int hi = s.indexmax();
  if (x.indexmin() != lo || x.indexmax() != hi) {
    ad_fatal("Incompatible sizes in banded matrix times vector\n", 1);
    return dvector();
  }
  dvector y(lo, hi);
  y.initialize();
  for (int k = s.rowmin(); k <= s.rowmax(); ++k) {
    const dvector& d = s.diagonals().elem(k);  // a diagonal past the order is empty
    if (!d) continue;
    for (int i = d.indexmin(); i <= d.indexmax(); ++i) {
      y.elem(i) += d.elem(i) * x.elem(i - k);
      if (k > 0) y.elem(i - k) += d.elem(i) * x.elem(i);
    }
  }
  return y;
}
