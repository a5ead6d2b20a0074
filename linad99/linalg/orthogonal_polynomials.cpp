// The one-dimensional orthonormal polynomial bases: the power functions at
// the points fill the rows 1..deg of a work matrix (row 0 the constant), the
// rows are orthonormalised in increasing degree and the transpose is the
// basis, so column p is the part of the p-th power orthogonal to the lower
// ones.
#include "linalg/orthogonal_polynomials.hpp"

#include <cmath>
#include <iostream>

#include "arith/dmatrix_reshaping.hpp"
#include "linalg/row_orthonormalisation.hpp"

namespace {

// Rows 0..deg over the points 1..n, row p filled with power(p, j) for p >= 1,
// then orthonormalised: the basis functions as rows.
template <class Power>
dmatrix basis_rows(int n, int deg, Power power) {
  dmatrix b(0, deg, 1, n);
  for (int j = 1; j <= n; ++j) b(0, j) = std::sqrt(static_cast<double>(n));
  for (int p = 1; p <= deg; ++p) {
    for (int j = 1; j <= n; ++j) b(p, j) = power(p, j);
  }
  orthonormalise_rows(b);
  return b;
}

dmatrix power_rows(int n, int deg) {
  return basis_rows(n, deg, [](int p, int j) { return std::pow(static_cast<double>(j), p); });
}

// The warnings of the constant-begin forms; the basis is built regardless.
void warn_constant_begin(int n, int deg, int nconst, const char* nconst_name) {
  if (n - 1 < nconst) std::cerr << nconst_name << " too large in orthpoly_constant_begin" << std::endl;
  if (n - nconst < deg) std::cerr << "deg too large in orthpoly_constant_begin" << std::endl;
}

}  // namespace

dmatrix orthpoly(int n, int deg) { return trans(power_rows(n, deg)); }

dmatrix orthpoly(int n, int deg, int skip) { return trans(power_rows(n, deg).sub(skip, deg)); }

dmatrix orthpoly_constant_begin(int n, int deg, int nconst) {
  warn_constant_begin(n, deg, nconst, "nconst");
  if (nconst < 2) return orthpoly(n, deg);
  return trans(basis_rows(n, deg, [nconst](int p, int j) {
    return j <= nconst ? 1.0 : std::pow(static_cast<double>(j - nconst + 1), p);
  }));
}

dmatrix orthpoly_constant_begin_end(int n, int deg, int nconst_begin, int enddeg, int nconst_end) {
  warn_constant_begin(n, deg, nconst_begin, "nconst_begin");
  const int t = n + 1 - nconst_end;
  const double scale = n;
  return trans(basis_rows(n, deg, [=](int p, int j) {
    const int x = (j > t && p >= enddeg) ? t : j;
    if (nconst_begin < 2) return std::pow(x / scale, p);
    // The flat stretch keeps the unscaled value 1, not (1/n)^p.
    return j <= nconst_begin ? 1.0 : std::pow((x - nconst_begin + 1) / scale, p);
  }));
}
