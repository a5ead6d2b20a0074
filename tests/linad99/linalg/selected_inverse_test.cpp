// The selected inverse of a band from its Cholesky factor against the dense
// inverse of the same matrix, inside the band, at several orders,
// bandwidths and index origins; the whole inverse from a full factor; and
// the band's product with a vector against the dense product.
#include <gtest/gtest.h>

#include <cmath>
#include <fvar.hpp>

#include "arith/banded_products.hpp"
#include "banded_test_matrices.hpp"
#include "fatal_expect.hpp"
#include "linalg/selected_inverse.hpp"

namespace {

TEST(SelectedInverse, EqualsTheDenseInverseInsideTheBand) {
  for (const band_shape& c : band_shapes({1, 2, 7, 12})) {
    const banded_symmetric_dmatrix s = constant_band(c);
    int ierr = 0;
    const banded_lower_triangular_dmatrix l = choleski_decomp(s, ierr);
    ASSERT_EQ(ierr, 0) << name_of(c);
    const banded_symmetric_dmatrix z = selected_inverse(l);
    const dmatrix dense = inv(static_cast<dmatrix>(s));
    EXPECT_EQ(z.indexmin(), c.lb) << name_of(c);
    EXPECT_EQ(z.bandwidth(), c.bw) << name_of(c);
    for (int i = c.lb; i <= c.ub(); ++i) {
      for (int j = c.lb; j <= c.ub(); ++j) {
        if (std::abs(i - j) < c.bw) {
          EXPECT_NEAR(z(i, j), dense(i, j), 1e-13) << name_of(c) << " at " << i << ", " << j;
        }
      }
    }
  }
}

TEST(SelectedInverse, OfAFullFactorIsTheWholeInverse) {
  const band_shape c{3, 6, 6};
  const dmatrix s = static_cast<dmatrix>(constant_band(c));
  // Taken first: the factorisation renumbers the columns of s from 1.
  const dmatrix dense = inv(s);
  const dmatrix z = selected_inverse(choleski_decomp(s));
  for (int i = c.lb; i <= c.ub(); ++i) {
    for (int j = c.lb; j <= c.ub(); ++j) EXPECT_NEAR(z(i, j), dense(i, j), 1e-13);
  }
}

TEST(BandedProduct, EqualsTheDenseProduct) {
  for (const band_shape& c : band_shapes({1, 2, 7})) {
    const banded_symmetric_dmatrix s = constant_band(c);
    dvector x(c.lb, c.ub());
    for (int i = c.lb; i <= c.ub(); ++i) x(i) = std::cos(0.7 * i);
    const dvector y = s * x;
    const dvector expected = static_cast<dmatrix>(s) * x;
    ASSERT_EQ(y.indexmin(), c.lb);
    for (int i = c.lb; i <= c.ub(); ++i) EXPECT_NEAR(y(i), expected(i), 1e-14) << name_of(c);
  }
}

TEST(BandedProductDeathTest, RefusesAVectorOfOtherBounds) {
  const banded_symmetric_dmatrix s = constant_band({1, 4, 2});
  dvector x(0, 3);
  x.initialize();
  EXPECT_FATAL(s * x, 1, "Incompatible sizes in banded matrix times vector\n");
}

}  // namespace
