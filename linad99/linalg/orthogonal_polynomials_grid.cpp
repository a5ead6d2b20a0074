// The orthonormal polynomial basis on a product grid: the products x^i y^j
// over [0, 1] x [0, 1] are orthonormalised as whole grids, in the order
// (0,0), (0,1), ..., (0,degy), (1,0), ..., by modified Gram-Schmidt: each
// finished slice is removed at once from every later one.
#include <cmath>

#include "arith/dmatrix_arithmetic.hpp"
#include "arith/dmatrix_products.hpp"
#include "arith/dmatrix_reductions.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "containers/ivector.hpp"
#include "linalg/orthogonal_polynomials.hpp"

d4_array orthpoly2(int degx, int degy, int nx, int ny) {
  d4_array a(0, degx, 0, degy, 1, nx, 1, ny);
  d4_array r(0, degx, 0, degy, 1, nx, 1, ny);
  const double x_intervals = nx - 1;
  const double y_intervals = ny - 1;
  for (int i = 0; i <= degx; ++i) {
    for (int j = 0; j <= degy; ++j) {
      for (int k = 1; k <= nx; ++k) {
        for (int l = 1; l <= ny; ++l) {
          a(i, j, k, l) = std::pow((k - 1) / x_intervals, i) * std::pow((l - 1) / y_intervals, j);
        }
      }
    }
  }
  const int count = (degx + 1) * (degy + 1);
  ivector power_x(1, count);
  ivector power_y(1, count);
  int next = 1;
  for (int i = 0; i <= degx; ++i) {
    for (int j = 0; j <= degy; ++j, ++next) {
      power_x(next) = i;
      power_y(next) = j;
    }
  }
  for (int p = 1; p <= count; ++p) {
    const dmatrix& current = a(power_x(p), power_y(p));
    dmatrix& finished = r(power_x(p), power_y(p));
    const double length = norm(current);
    for (int k = 1; k <= nx; ++k) finished(k) = current(k) / length;
    for (int q = p + 1; q <= count; ++q) {
      dmatrix& later = a(power_x(q), power_y(q));
      later -= dot(finished, later) * finished;
    }
  }
  return r;
}
