// The safe Cholesky solver of the inner Newton steps: a positive-definite
// band is solved as it is and delta halved; an indefinite one is shifted
// until it factors, in place, and later solves start shifted; the index
// bases of H and b come back; a matrix no shift can make positive definite
// ends the doubling with a message; and the full-matrix form behaves alike.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fvar.hpp>

#include "../../linad99/linalg/banded_test_matrices.hpp"
#include "arith/banded_products.hpp"
#include "fatal_expect.hpp"
#include "linear_algebra/safe_choleski_solver.hpp"

namespace {

dvector right_hand_side(int lb, int ub) {
  dvector b(lb, ub);
  for (int i = lb; i <= ub; ++i) b(i) = std::sin(1.0 + i);
  return b;
}

// A tridiagonal band with diagonal d and off-diagonal -1: indefinite for d < 2.
banded_symmetric_dmatrix tridiagonal(int lb, int ub, double d) {
  banded_symmetric_dmatrix h(lb, ub, 2);
  for (int i = lb; i <= ub; ++i) {
    h(i, i) = d;
    if (i > lb) h(i, i - 1) = -1.0;
  }
  return h;
}

void expect_solves(const banded_symmetric_dmatrix& h, const dvector& x, const dvector& b) {
  const dvector r = h * x;
  for (int i = b.indexmin(); i <= b.indexmax(); ++i) EXPECT_NEAR(r(i), b(i), 1e-12) << i;
}

TEST(SafeCholeskiSolver, SolvesAPositiveDefiniteBandUnshiftedAndHalvesDelta) {
  for (const band_shape& c : band_shapes({1, 7})) {
    banded_symmetric_dmatrix h = constant_band(c);
    const banded_symmetric_dmatrix original = constant_band(c);
    dvector b = right_hand_side(c.lb, c.ub());
    safe_choleski_solver solver(0.1);
    const dvector x = solver.solve(h, b);
    EXPECT_EQ(solver.modified, 0) << name_of(c);
    EXPECT_EQ(solver.shift_used, 0);
    EXPECT_DOUBLE_EQ(solver.delta, 0.05);
    // H and b keep their bases, x has them, and H is untouched.
    EXPECT_EQ(h.indexmin(), c.lb);
    EXPECT_EQ(b.indexmin(), c.lb);
    EXPECT_EQ(x.indexmin(), c.lb);
    EXPECT_DOUBLE_EQ(h(c.lb, c.lb), original(c.lb, c.lb));
    expect_solves(original, x, b);
    EXPECT_NEAR(solver.angle, (x * b) / (norm(x) * norm(b)), 1e-15);
  }
}

TEST(SafeCholeskiSolver, ShiftsAnIndefiniteBandUntilItFactorsAndStartsLaterSolvesShifted) {
  for (int lb : {0, 1, 5}) {
    banded_symmetric_dmatrix h = tridiagonal(lb, lb + 9, 0.5);
    dvector b = right_hand_side(lb, lb + 9);
    safe_choleski_solver solver(0.1);
    const dvector x = solver.solve(h, b);
    EXPECT_EQ(solver.modified, 1);
    EXPECT_EQ(solver.shift_used, 1);
    // The smallest eigenvalue is 0.5 - 2 cos(pi / 11) = -1.42: the shifts
    // 0.2, 0.4, 0.8 and 1.6 reach 3.0 on the diagonal, then delta is halved.
    EXPECT_DOUBLE_EQ(solver.delta, 0.8);
    EXPECT_DOUBLE_EQ(h(lb, lb), 0.5 + 3.0);
    EXPECT_DOUBLE_EQ(h(lb + 1, lb), -1.0);
    EXPECT_EQ(h.indexmin(), lb);
    EXPECT_EQ(x.indexmin(), lb);
    expect_solves(h, x, b);  // the shifted matrix, which H now is

    // A positive-definite matrix after a failure is solved with delta on its diagonal.
    banded_symmetric_dmatrix p = tridiagonal(lb, lb + 9, 4.0);
    solver.modified = 0;
    const dvector y = solver.solve(p, b);
    EXPECT_EQ(solver.modified, 1);
    EXPECT_DOUBLE_EQ(p(lb, lb), 4.0 + 0.8);
    expect_solves(p, y, b);
  }
}

TEST(SafeCholeskiSolver, FullMatrixFormShiftsAndSolvesAlike) {
  dmatrix h = static_cast<dmatrix>(tridiagonal(1, 6, 0.5));
  dvector b = right_hand_side(1, 6);
  safe_choleski_solver solver(0.1);
  int ierr = 0;
  const dvector x = solver.solve(h, b, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(solver.modified, 1);
  // Smallest eigenvalue 0.5 - 2 cos(pi / 7) = -1.30: shifts 0.2, 0.4 and 0.8.
  EXPECT_DOUBLE_EQ(solver.delta, 0.4);
  EXPECT_DOUBLE_EQ(h(1, 1), 0.5 + 1.4);
  const dvector r = h * x;
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(r(i), b(i), 1e-12);
}

TEST(SafeCholeskiSolver, AMatrixNoShiftMakesPositiveDefiniteFailsAfterBoundedDoublings) {
  banded_symmetric_dmatrix h = tridiagonal(1, 5, 4.0);
  h(3, 3) = std::numeric_limits<double>::quiet_NaN();
  dvector b = right_hand_side(1, 5);
  safe_choleski_solver solver(0.1);
  int ierr = 0;
  const dvector x = solver.solve(h, b, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(x.indexmin(), 1);
  EXPECT_EQ(norm(x), 0.0);
  EXPECT_EQ(h.indexmin(), 1);

  // A delta of 0 never grows: the same bound ends it.
  banded_symmetric_dmatrix g = tridiagonal(1, 5, 0.5);
  safe_choleski_solver stuck(0.0);
  stuck.solve(g, b, ierr);
  EXPECT_EQ(ierr, 1);
}

TEST(SafeCholeskiSolverDeathTest, EndsTheRunWhenTheDoublingsRunOut) {
  banded_symmetric_dmatrix h = tridiagonal(1, 5, 4.0);
  h(2, 2) = std::numeric_limits<double>::infinity() - std::numeric_limits<double>::infinity();
  dvector b = right_hand_side(1, 5);
  safe_choleski_solver solver(0.1);
  EXPECT_FATAL(solver.solve(h, b), 1, "Hessian not positive definite after 64 doublings of the diagonal shift\n");
}

}  // namespace
