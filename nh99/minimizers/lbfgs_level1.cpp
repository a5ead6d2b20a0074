// The two level-1 kernels of the L-BFGS iteration, in the reference form:
// the unit-stride loops are unrolled (by five for the dot product, by four
// for the update) so that the order of the additions is fixed.
#include "minimizers/lbfgs.hpp"

extern "C" double ddot_(const int* n_, const double* dx, const int* incx_, const double* dy,
                        const int* incy_) {
  const int n = *n_, incx = *incx_, incy = *incy_;
  double dtemp = 0.0;
  if (n <= 0) return 0.0;
  if (incx == 1 && incy == 1) {
    const int m = n % 5;
    for (int i = 0; i < m; ++i) dtemp += dx[i] * dy[i];
    if (n < 5) return dtemp;
    for (int i = m; i < n; i += 5) {
      dtemp = dtemp + dx[i] * dy[i] + dx[i + 1] * dy[i + 1] + dx[i + 2] * dy[i + 2] +
              dx[i + 3] * dy[i + 3] + dx[i + 4] * dy[i + 4];
    }
    return dtemp;
  }
  int ix = incx < 0 ? (1 - n) * incx : 0;
  int iy = incy < 0 ? (1 - n) * incy : 0;
  for (int i = 0; i < n; ++i) {
    dtemp += dx[ix] * dy[iy];
    ix += incx;
    iy += incy;
  }
  return dtemp;
}

extern "C" int daxpy_(const int* n_, const double* da_, const double* dx, const int* incx_,
                      double* dy, const int* incy_) {
  const int n = *n_, incx = *incx_, incy = *incy_;
  const double da = *da_;
  if (n <= 0 || da == 0.0) return 0;
  if (incx == 1 && incy == 1) {
    const int m = n % 4;
    for (int i = 0; i < m; ++i) dy[i] += da * dx[i];
    if (n < 4) return 0;
    for (int i = m; i < n; i += 4) {
      dy[i] += da * dx[i];
      dy[i + 1] += da * dx[i + 1];
      dy[i + 2] += da * dx[i + 2];
      dy[i + 3] += da * dx[i + 3];
    }
    return 0;
  }
  int ix = incx < 0 ? (1 - n) * incx : 0;
  int iy = incy < 0 ? (1 - n) * incy : 0;
  for (int i = 0; i < n; ++i) {
    dy[iy] += da * dx[ix];
    ix += incx;
    iy += incy;
  }
  return 0;
}
