// The step-function basis and its diagnostics. The orthonormal companion M
// is built by the same modified Gram-Schmidt as the polynomial bases.
#include "linalg/seldif_basis.hpp"

#include <algorithm>
#include <iostream>

#include "arith/dmatrix_products.hpp"
#include "arith/dmatrix_reshaping.hpp"
#include "arith/dvector_arithmetic.hpp"
#include "io/text_array_io.hpp"
#include "linalg/matrix_inverse.hpp"
#include "linalg/row_orthonormalisation.hpp"

dmatrix seldif_basis(int n) {
  dmatrix upper(1, n, 1, n);
  upper.initialize();
  for (int i = 1; i <= n; ++i) {
    for (int j = i; j <= n; ++j) upper(i, j) = 1.0;
  }
  const dmatrix l = trans(upper);
  orthonormalise_rows(upper);
  const dmatrix r = inv(l) * trans(upper);

  dvector diagonal(1, n);
  dvector superdiagonal(1, n);
  for (int i = 1; i <= n; ++i) diagonal(i) = r(i, i);
  superdiagonal.initialize();
  for (int j = 2; j <= n; ++j) superdiagonal(j) = r(j - 1, j);

  std::cout.precision(4);
  std::cout.width(10);
  std::cout << l << std::endl << std::endl;
  std::cout << diagonal << std::endl << std::endl;
  std::cout << superdiagonal << std::endl << std::endl;
  // Only the first three rows are shown; a smaller matrix shows what it has.
  const int shown = std::min(n, 3);
  for (int k = 1; k <= shown; ++k) std::cout << l * r(k) << std::endl;
  if (shown == 3) {
    const dvector third = l * r(3);
    std::cout << (l * r(1)) * third << std::endl;
    std::cout << (l * r(2)) * third << std::endl;
  }
  return l;
}
