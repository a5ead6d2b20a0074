// Linear algebra of the second-order type: the LU solve with its
// log-determinant and sign, the triangular forms and the Cholesky factor,
// against their double forms, known values, their fatal errors, and their
// derivatives against forward mode through determinants by cofactors and
// solutions by Cramer's rule.
#include <gtest/gtest.h>

#include <cmath>
#include <fvar.hpp>

#include "df3_reference.hpp"
#include "fatal_expect.hpp"

namespace {

using d3 = df3_two_variable;

// A 3 x 3 matrix of two variables whose first pivot is small, so the LU
// solve exchanges rows.
template <class T>
T entry(int i, int j, const T& x, const T& y) {
  // Rows and columns count from 1 and are numbered row by row, so (1, 1) is case 0 and (2, 3) is
  // case 5. At (1.2, 0.8) the rows are 0.12, 1, 0.8; then 2, 1.2, 1; then 0.8, 0.04, 3.8.
  switch (3 * (i - 1) + (j - 1)) {
    case 0: return 0.1 * x;
    // The zero multiple of x gives the constant the type T, so the same formula serves double, d3
    // and df1b2variable.
    case 1: return 1.0 + 0.0 * x;
    case 2: return y;
    case 3: return 2.0 + 0.0 * x;
    case 4: return x;
    case 5: return 1.0 + y * 0.0;
    case 6: return y * 1.0;
    case 7: return 1.0 - x * y;
    default: return 3.0 + y;
  }
}

// A symmetric positive-definite 3 x 3 matrix of two variables.
template <class T>
T spd_entry(int i, int j, const T& x, const T& y) {
  // Only the upper triangle is written out. An entry below the diagonal is fetched with its
  // indices swapped, so cases 3, 6 and 7 never reach the switch and the default is (3, 3) alone.
  if (i > j) return spd_entry(j, i, x, y);
  switch (3 * (i - 1) + (j - 1)) {
    case 0: return 4.0 + x * x;
    case 1: return 1.0 + 0.0 * x;
    case 2: return y;
    case 4: return 3.0 + y * x;
    case 5: return 0.5 * x;
    default: return 5.0 + y * y;
  }
}

using entry_d3 = d3 (*)(int, int, const d3&, const d3&);
using entry_df1b2 = df1b2variable (*)(int, int, const df1b2variable&, const df1b2variable&);

// The matrix of entries f of the two independents, indexed from lb.
df1b2matrix recorded(int lb, const init_df1b2vector& v, entry_df1b2 f) {
  // Only the storage is indexed from lb. f is still asked for rows and columns 1 to 3, so the
  // matrix has the same entries whatever lb is.
  df1b2matrix m(lb, lb + 2, lb, lb + 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(lb + i - 1, lb + j - 1) = f(i, j, v(1), v(2));
  return m;
}

// det M, or with column `replaced` taken from `column`.
template <entry_d3 E>
d3 determinant(const d3& x, const d3& y, int replaced = 0, const d3* column = nullptr) {
  // Columns run from 1 to 3, so the default replaced = 0 matches none of them and the null column
  // is never read.
  const auto a = [&](int i, int j) { return j == replaced ? column[i - 1] : E(i, j, x, y); };
  // Expansion along the first row. For entry at (1.2, 0.8) it gives 0.5424 - 6.8 - 0.704 =
  // -6.9616, a negative determinant.
  return a(1, 1) * (a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2)) - a(1, 2) * (a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1)) +
         a(1, 3) * (a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1));
}

// w' M^-1 b by Cramer's rule.
template <entry_d3 E>
d3 weighted_solution(const d3& x, const d3& y, const d3* b, const double* w) {
  const d3 det = determinant<E>(x, y);
  d3 sum(0.0);
  // Component j of the solution is the determinant with column j replaced by b, over det. The
  // weights fold the three components into one scalar whose derivatives can be compared.
  for (int j = 1; j <= 3; ++j) sum += w[j - 1] * (determinant<E>(x, y, j, b) / det);
  return sum;
}

// The solve reports the logarithm of the determinant's absolute value and the sign separately, so
// the reference must drop the sign too: the determinant of entry is negative at the point tested.
d3 log_abs(const d3& v) { return v.value() < 0 ? log(-1.0 * v) : log(v); }

// Unequal weights of mixed sign, so that components that trade places or errors that are equal and
// opposite do not cancel in the sum.
const double weights[] = {0.7, -1.3, 0.4};
const double constant_b[] = {1.0, -2.0, 0.5};

df1b2variable weighted(const df1b2vector& x) {
  df1b2variable sum(0.0);
  // The weights are taken by distance from the vector's first index, so the sum does not depend on
  // its lower bound.
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) sum += weights[i - x.indexmin()] * x(i);
  return sum;
}

TEST(SecondOrderLinearAlgebra, DerivativesAgreeWithCofactorsAndCramersRule) {
  expect_second_order_agrees(
      "LU solve with a constant and a variable right-hand side, and the log-determinant",
      [](const init_df1b2vector& v) {
        const df1b2matrix m = recorded(1, v, entry<df1b2variable>);
        dvector b(1, 3);
        for (int i = 1; i <= 3; ++i) b(i) = constant_b[i - 1];
        df1b2vector bv(1, 3);
        // This right-hand side depends on the independents, so derivatives must flow through b as
        // well as through the matrix; the constant b above tests the matrix alone.
        bv(1) = v(1);
        bv(2) = v(2);
        bv(3) = v(1) * v(2);
        df1b2variable ln_det;
        double sign;
        const df1b2vector x = solve(m, b, ln_det, sign);
        return weighted(x) + weighted(solve(m, bv)) + ln_det;
      },
      {1.2, 0.8},
      df3_reference([](const d3& x, const d3& y) {
        const d3 b[] = {d3(1.0), d3(-2.0), d3(0.5)};
        const d3 bv[] = {x, y, x * y};
        return weighted_solution<entry<d3>>(x, y, b, weights) + weighted_solution<entry<d3>>(x, y, bv, weights) +
               log_abs(determinant<entry<d3>>(x, y));
      }));
  expect_second_order_agrees(
      "Cholesky factor, its log-determinant and the two triangular solves",
      [](const init_df1b2vector& v) {
        const df1b2matrix m = recorded(1, v, spd_entry<df1b2variable>);
        const df1b2matrix l = choleski_decomp(m);
        df1b2vector b(1, 3);
        b(1) = v(1);
        b(2) = 1.0;
        b(3) = v(2) * v(2);
        // With M = L L', ln det M is twice ln det L, and solving with L and then with L' gives
        // M^-1 b. The order matters: the transposed solve takes the result of the first one.
        return 2.0 * lower_triangular_ln_det(l) + weighted(lower_triangular_solve_trans(l, lower_triangular_solve(l, b)));
      },
      {0.6, -0.9},
      df3_reference([](const d3& x, const d3& y) {
        const d3 b[] = {x, d3(1.0), y * y};
        // The plain log is enough here, since a positive-definite matrix has a positive
        // determinant, about 53.6 at (0.6, -0.9).
        return log(determinant<spd_entry<d3>>(x, y)) + weighted_solution<spd_entry<d3>>(x, y, b, weights);
      }));
  expect_second_order_agrees(
      "entries of a 2 x 2 Cholesky factor",
      [](const init_df1b2vector& v) {
        df1b2matrix m(1, 2, 1, 2);
        m(1, 1) = v(1) * v(1) + 1.0;
        m(1, 2) = v(2);
        m(2, 1) = v(2);
        m(2, 2) = v(1) + 3.0;
        const df1b2matrix l = choleski_decomp(m);
        // The entry above the diagonal is given a weight although the reference has no term for
        // it, so the two agree only if l(1, 2) adds nothing to the value or the derivatives.
        return l(1, 1) + 2.0 * l(2, 1) + 3.0 * l(2, 2) + 5.0 * l(1, 2);
      },
      {0.8, 0.5},
      df3_reference([](const d3& x, const d3& y) {
        const d3 a = x * x + 1.0;
        // The factor by hand: l11 = sqrt(a), l21 = y / l11 and l22 = sqrt(x + 3 - l21^2), where
        // l21^2 = y^2 / a.
        return sqrt(a) + 2.0 * (y / sqrt(a)) + 3.0 * sqrt(x + 3.0 - y * y / a);
      }));
}

// The values of the recorded forms at (1.2, 0.8) for matrices indexed from lb.
struct solved {
  std::vector<double> x;
  double ln_det = 0.0;
  double sign = 0.0;
  // The factor's nine entries row by row, zeros above the diagonal included, counted from 0
  // whatever lb was.
  std::vector<double> cholesky;
};

solved solve_from(int lb) {
  solved s;
  run_three_passes({1.2, 0.8}, [&](const init_df1b2vector& v) {
    const df1b2matrix m = recorded(lb, v, entry<df1b2variable>);
    dvector b(lb, lb + 2);
    for (int i = 0; i < 3; ++i) b(lb + i) = constant_b[i];
    df1b2variable ln_det;
    const df1b2vector x = solve(m, b, ln_det, s.sign);
    // The results are copied out as plain doubles while the calculation is running, so that s can
    // be read after it has ended.
    for (int i = lb; i <= lb + 2; ++i) s.x.push_back(value(x(i)));
    s.ln_det = value(ln_det);
    const df1b2matrix l = choleski_decomp(recorded(lb, v, spd_entry<df1b2variable>));
    for (int i = lb; i <= lb + 2; ++i)
      for (int j = lb; j <= lb + 2; ++j) s.cholesky.push_back(value(l(i, j)));
    return ln_det;
  });
  return s;
}

TEST(SecondOrderLinearAlgebra, ValuesEqualTheDoubleFormsFromAnyLowerIndex) {
  dmatrix m(1, 3, 1, 3), spd(1, 3, 1, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      m(i, j) = entry<double>(i, j, 1.2, 0.8);
      spd(i, j) = spd_entry<double>(i, j, 1.2, 0.8);
    }
  dvector b(1, 3);
  for (int i = 1; i <= 3; ++i) b(i) = constant_b[i - 1];
  double ln_det, sign;
  const dvector x = solve(m, b, ln_det, sign);
  const dmatrix l = choleski_decomp(spd);
  // The double results are indexed from 1 throughout; a base of 0 or 2 shows an index offset that
  // a base of 1 would hide.
  for (int lb : {1, 0, 2}) {
    SCOPED_TRACE(lb);
    const solved s = solve_from(lb);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(s.x[i - 1], x(i), 1e-14);
    EXPECT_NEAR(s.ln_det, ln_det, 1e-14);
    // Compared exactly, because the sign is 1 or -1 and carries no rounding.
    EXPECT_EQ(s.sign, sign);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(s.cholesky[3 * (i - 1) + (j - 1)], l(i, j), 1e-14);
  }
}

TEST(SecondOrderLinearAlgebra, KnownValues) {
  run_three_passes({-2.0, 0.0}, [](const init_df1b2vector& v) {
    df1b2matrix m(1, 1, 1, 1);
    // The system is -2 x = 4, so x = -2; the determinant -2 gives ln 2 with sign -1.
    m(1, 1) = v(1);
    dvector b(1, 1);
    b(1) = 4.0;
    df1b2variable ln_det;
    double sign = 0.0;
    const df1b2vector x = solve(m, b, ln_det, sign);
    EXPECT_EQ(value(x(1)), -2.0);
    EXPECT_DOUBLE_EQ(value(ln_det), std::log(2.0));
    EXPECT_EQ(sign, -1.0);

    // A zero first pivot: solved after the exchange, which the sign reports.
    df1b2matrix e(1, 2, 1, 2);
    e(1, 1) = 0.0;
    e(1, 2) = 2.0;
    e(2, 1) = 3.0;
    // v(2) is 0, so this entry is 1. The equations 2 y2 = 4 and 3 y1 + y2 = 5 give y = (1, 2), and
    // the determinant 0 * 1 - 2 * 3 = -6 gives ln 6 and sign -1.
    e(2, 2) = v(2) + 1.0;
    dvector c(1, 2);
    c(1) = 4.0;
    c(2) = 5.0;
    const df1b2vector y = solve(e, c, ln_det, sign);
    EXPECT_DOUBLE_EQ(value(y(1)), 1.0);
    EXPECT_DOUBLE_EQ(value(y(2)), 2.0);
    EXPECT_DOUBLE_EQ(value(ln_det), std::log(6.0));
    EXPECT_EQ(sign, -1.0);

    df1b2matrix d(1, 2, 1, 2);
    d.initialize();
    d(1, 1) = 2.0;
    // One negative diagonal entry makes the product 2 * -3 = -6, so the logarithm is of 6 and the
    // sign goes to sgn.
    d(2, 2) = -3.0;
    int sgn = 0;
    EXPECT_DOUBLE_EQ(value(lower_triangular_ln_det(d, sgn)), std::log(6.0));
    EXPECT_EQ(sgn, -1);

    // By hand: l11 = sqrt(4) = 2, l21 = 2 / 2 = 1 and l22 = sqrt(5 - 1) = 2.
    df1b2matrix p(1, 2, 1, 2);
    p(1, 1) = 4.0;
    p(1, 2) = 2.0;
    p(2, 1) = 2.0;
    p(2, 2) = 5.0;
    const df1b2matrix l = choleski_decomp(p);
    EXPECT_EQ(value(l(1, 1)), 2.0);
    EXPECT_EQ(value(l(1, 2)), 0.0);
    EXPECT_EQ(value(l(2, 1)), 1.0);
    EXPECT_EQ(value(l(2, 2)), 2.0);
    return ln_det;
  });
}

// Runs body in a calculation of its own, as a model's separable call would.
void in_calculation(const std::function<void()>& body) {
  run_three_passes({1.0}, [&](const init_df1b2vector& v) {
    body();
    // The calculation has to return a variable and body yields none, so the independent itself
    // serves as the result.
    return df1b2variable(v(1));
  });
}

// A matrix of ones over the rows and columns given.
df1b2matrix ones(int nrl, int nrh, int ncl, int nch) {
  df1b2matrix m(nrl, nrh, ncl, nch);
  m = 1.0;
  return m;
}

struct fatal_case {
  std::function<void()> body;
  const char* message;
};

TEST(SecondOrderLinearAlgebra, BadShapesAndMatricesNotPositiveDefiniteEndTheProgram) {
  // Shapes are judged by index bounds as well as by length: the first matrix is 2 by 2 but has
  // rows 1 to 2 and columns 0 to 1, and the vector from 0 to 1 has the right length but the wrong
  // base.
  const fatal_case cases[] = {
      {[] { solve(ones(1, 2, 0, 1), dvector(1, 2)); }, "Error matrix not square in solve()\n"},
      {[] { lower_triangular_solve(ones(1, 2, 1, 2), df1b2vector(1, 3)); },
       " Incompatible vector and matrix sizes in solve \n"},
      {[] { lower_triangular_solve_trans(ones(1, 2, 1, 2), df1b2vector(0, 1)); },
       "incompatible size in solve_trans\n"},
      {[] { choleski_decomp(ones(1, 3, 0, 3)); },
       "minimum row and column inidices must equal 1 in df1b2matrix choleski_decomp(const df1b2matrix& MM)\n"},
      {[] { choleski_decomp(ones(1, 2, 1, 3)); },
       "Error in df1b2matrix choleski_decomp(const df1b2matrix& MM) Matrix not square\n"},
      // The first pivot below 0, and the second 1 - 1 = 0.
      {[] {
         df1b2matrix m = ones(1, 2, 1, 2);
         m(1, 1) = -1.0;
         choleski_decomp(m);
       },
       "Error matrix not positive definite in choleski_decomp\n"},
      {[] { choleski_decomp(ones(1, 2, 1, 2)); }, "Error matrix not positive definite in choleski_decomp\n"},
  };
  for (const fatal_case& c : cases) EXPECT_FATAL(in_calculation(c.body), 1, c.message);
}

TEST(SecondOrderLinearAlgebra, SingularRowWarnsAndGoesOn) {
  // Capture has to begin before the calculation and be read after it, so that the comparison
  // covers all that was written: the warning, once, and nothing else.
  testing::internal::CaptureStderr();
  in_calculation([] {
    df1b2matrix m(1, 2, 1, 2);
    m = 0.0;
    // The second row stays all zero, which leaves it no pivot. The solution is discarded, as only
    // the warning and the return from solve are tested.
    m(1, 1) = 1.0;
    dvector b(1, 2);
    b = 1.0;
    solve(m, b);
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in matrix inverse -- matrix singular in inv(df1b2matrix)\n");
}

}  // namespace
