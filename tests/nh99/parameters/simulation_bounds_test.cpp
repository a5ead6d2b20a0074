// The moves of all active parameters as one flat vector in the Monte Carlo
// and MCMC routines: the bounds of a proposal step, the random step with a
// spread (soft-bounded for bounded values, with its derivative), and the
// Jacobian pass, each consuming one position per value in flat order.
#include <cmath>
#include <quillet.hpp>

#include "fresh_registry.hpp"

namespace {

using SimulationBounds = program_test::fresh_registry;

TEST_F(SimulationBounds, PassCountsOnlyTheActiveObjectsPositions) {
  param_init_number a;
  param_init_number never;
  param_init_vector v;
  param_init_number later;
  param_init_bounded_vector w;
  a.allocate("a");
  never.allocate(-1, "never");
  v.allocate(1, 3, "v");
  later.allocate(3, "later");
  w.allocate(1, 2, 0.0, 1.0, "w");
  w.elem_value(1) = 0.25, w.elem_value(2) = 0.9;
  dmatrix bounds(1, 2, 1, 7);
  bounds = 42.0;
  initial_params::set_all_simulation_bounds(bounds);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(bounds(1, k), -1e90) << k;
    EXPECT_EQ(bounds(2, k), 1e90) << k;
  }
  EXPECT_EQ(bounds(1, 5), -0.25);
  EXPECT_EQ(bounds(2, 5), 0.75);
  EXPECT_DOUBLE_EQ(bounds(1, 6), -0.9);
  EXPECT_DOUBLE_EQ(bounds(2, 6), 1.0 - 0.9);
  // Three active objects of sizes 1, 3 and 2: the counter stopped at 7.
  EXPECT_EQ(bounds(1, 7), 42.0);
  EXPECT_EQ(bounds(2, 7), 42.0);

  // In phase 3 the late number takes its place after the vector.
  initial_params::current_phase = 3;
  bounds = 42.0;
  initial_params::set_all_simulation_bounds(bounds);
  EXPECT_EQ(bounds(1, 5), -1e90);
  EXPECT_EQ(bounds(1, 6), -0.25);
  EXPECT_DOUBLE_EQ(bounds(2, 7), 1.0 - 0.9);
}

TEST_F(SimulationBounds, BoundedValuesGetTheirRoomOnEitherSide) {
  param_init_bounded_number b;
  param_init_bounded_matrix m;
  b.allocate(0.0, 1.0, "b");
  m.allocate(1, 2, 1, 3, 0.0, 100.0, "m");
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j) m(i).elem_value(j) = 10.0 * i + j;
  }
  dmatrix bounds(1, 2, 1, 7);
  initial_params::set_all_simulation_bounds(bounds);
  EXPECT_EQ(bounds(1, 1), -0.5);
  EXPECT_EQ(bounds(2, 1), 0.5);
  // The matrix row by row, each row from its first column.
  const double order[] = {11, 12, 13, 21, 22, 23};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(bounds(1, k + 2), -order[k]) << k;
    EXPECT_EQ(bounds(2, k + 2), 100.0 - order[k]) << k;
  }
}

// Unbounded values move by spread times step and leave their derivative
// entries; bounded ones take the soft-bounded step and report its slope.
TEST_F(SimulationBounds, RandomStepMovesEveryKindOfValue) {
  param_init_number a;
  param_init_bounded_number b;
  param_init_vector v;
  param_init_bounded_vector w;
  param_init_matrix m;
  param_init_bounded_matrix bm;
  param_init_d3array t;
  a.allocate("a");
  b.allocate(0.0, 1.0, "b");
  v.allocate(1, 2, "v");
  w.allocate(1, 2, 0.0, 10.0, "w");
  m.allocate(1, 1, 1, 2, "m");
  bm.allocate(1, 1, 1, 2, -1.0, 1.0, "bm");
  t.allocate(1, 1, 1, 1, 1, 1, "t");
  value(a) = 1.0;
  w.elem_value(1) = 2.0, w.elem_value(2) = 8.0;
  m(1).elem_value(1) = 5.0, m(1).elem_value(2) = 6.0;
  bm(1).elem_value(1) = 0.0, bm(1).elem_value(2) = 0.5;
  const int n = 11;
  dvector jac(1, n), step(1, n), spread(1, n);
  jac = 7.0;
  for (int k = 1; k <= n; ++k) {
    step(k) = (k % 2 ? 0.8 : -1.3) * (1.0 + 0.1 * k);
    spread(k) = 0.05 * k;
  }
  const double unbounded_start[] = {1.0, 0, 0.0, 0.0, 0, 0, 5.0, 6.0, 0, 0, 0.0};
  const double lower[] = {0, 0.0, 0, 0, 0.0, 0.0, 0, 0, -1.0, -1.0, 0};
  const double upper[] = {0, 1.0, 0, 0, 10.0, 10.0, 0, 0, 1.0, 1.0, 0};
  const double bounded_start[] = {0, 0.5, 0, 0, 2.0, 8.0, 0, 0, 0.0, 0.5, 0};
  const bool bounded[] = {false, true, false, false, true, true, false, false, true, true, false};

  initial_params::add_random_vector(jac, step, 0.0, spread);

  const double got[] = {value(a),           value(b),           v.elem_value(1),   v.elem_value(2),
                        w.elem_value(1),    w.elem_value(2),    m(1).elem_value(1), m(1).elem_value(2),
                        bm(1).elem_value(1), bm(1).elem_value(2), value(t(1, 1, 1))};
  for (int k = 1; k <= n; ++k) {
    if (bounded[k - 1]) {
      double expected_jac = 0.0;
      const double expected =
          new_value_mc(expected_jac, bounded_start[k - 1], lower[k - 1], upper[k - 1], step(k), spread(k));
      EXPECT_EQ(got[k - 1], expected) << k;
      EXPECT_GT(got[k - 1], lower[k - 1]) << k;
      EXPECT_LT(got[k - 1], upper[k - 1]) << k;
      EXPECT_EQ(jac(k), expected_jac) << k;
      EXPECT_GT(jac(k), 0.0) << k;
    } else {
      EXPECT_DOUBLE_EQ(got[k - 1], unbounded_start[k - 1] + spread(k) * step(k)) << k;
      EXPECT_EQ(jac(k), 7.0) << k;
    }
  }
}

TEST_F(SimulationBounds, RandomStepOfInactiveObjectsTakesNoPositions) {
  param_init_bounded_number early;
  param_init_bounded_number later;
  param_init_number a;
  early.allocate(0.0, 4.0, "early");
  later.allocate(0.0, 4.0, 2, "later");
  a.allocate("a");
  dvector jac(1, 2), step(1, 2), spread(1, 2);
  jac = 0.0;
  step = 1.0;
  spread = 0.5;
  initial_params::add_random_vector(jac, step, 0.0, spread);
  EXPECT_EQ(value(early), 2.5);
  EXPECT_EQ(value(later), 2.0);
  EXPECT_EQ(value(a), 0.5);
}

// The Jacobian pass adds g to the values, except the bounded vector, which
// writes the tangent of its flat values and the tangent's slope instead.
TEST_F(SimulationBounds, JacobianPassOverTheActiveObjects) {
  param_init_number a;
  param_init_bounded_vector w;
  param_init_bounded_matrix m;
  a.allocate("a");
  w.allocate(1, 2, 0.0, 1.0, "w");
  m.allocate(1, 1, 1, 1, 0.0, 1.0, "m");
  value(a) = 2.0;
  w.elem_value(1) = 0.3, w.elem_value(2) = 0.6;
  dvector y(1, 4), g(1, 4);
  y = 0.0;
  g = 0.25;
  initial_params::get_jacobian_value(y, g);
  EXPECT_EQ(value(a), 2.25);
  EXPECT_EQ(m(1).elem_value(1), 0.75);
  EXPECT_EQ(w.elem_value(1), 0.3);
  EXPECT_EQ(w.elem_value(2), 0.6);
  const double c = 1.570795;
  for (int k = 2; k <= 3; ++k) {
    const double u = std::asin(2.0 * w.elem_value(k - 1) - 1.0) / 1.5707963267948966;
    EXPECT_NEAR(y(k), std::tan(c * u), 1e-12) << k;
    EXPECT_NEAR(g(k), 1.0 / ((1.0 + y(k) * y(k)) * c), 1e-12) << k;
  }
  EXPECT_EQ(y(1), 0.0);
  EXPECT_EQ(y(4), 0.0);
}

}  // namespace
