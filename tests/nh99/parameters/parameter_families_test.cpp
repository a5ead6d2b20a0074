// Indexed families of estimated parameters: members registered in index
// order under "name[i]" with their own phases, shapes, bounds and start
// values; empty ranges and empty members; the scale factors; and the two
// views, whose derivatives must reach the members.
#include <cmath>
#include <string>
#include <vector>

#include "gradient_check.hpp"
#include "../named_objects/model_objects_fixture.hpp"

namespace {

using namespace model_objects_test;

using ParameterFamilies = model_objects;

TEST_F(ParameterFamilies, NumberFamilyRegistersItsMembersInOrderUnderIndexedNames) {
  param_init_number a;
  a.allocate("a");
  param_init_number_vector q;
  q.allocate(1, 3, "q");
  param_init_number z;
  z.allocate("z");

  ASSERT_EQ(initial_params::num_initial_params, 5);
  const std::vector<std::string> labels = {"a", "q[1]", "q[2]", "q[3]", "z"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(label_of(i), labels[i]) << "entry " << i;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(initial_params::varsptr[i], &q[i]);
    EXPECT_EQ(q(i).phase_start, 1);
  }
  EXPECT_TRUE(q.allocated());
  EXPECT_EQ(q.indexmin(), 1);
  EXPECT_EQ(q.indexmax(), 3);
}

TEST_F(ParameterFamilies, EachMemberTakesItsOwnPhase) {
  param_init_number_vector q;
  q.allocate(1, 3, ivec({1, 2, -1}), "q");
  EXPECT_EQ(q[1].phase_start, 1);
  EXPECT_EQ(q[2].phase_start, 2);
  EXPECT_EQ(q[3].phase_start, -1);
  EXPECT_EQ(initial_params::max_number_phases, 2);

  // Only the members active in the phase take places in the flat vector.
  initial_params::current_phase = 1;
  EXPECT_EQ(initial_params::nvarcalc(), 1);
  initial_params::current_phase = 2;
  EXPECT_EQ(initial_params::nvarcalc(), 2);
}

TEST_F(ParameterFamilies, EmptyIndexRangeAllocatesAndRegistersNothing) {
  param_init_number_vector q;
  q.allocate(5, 4, "q");
  EXPECT_FALSE(q.allocated());
  EXPECT_EQ(initial_params::num_initial_params, 0);
  q.deallocate();
  EXPECT_FALSE(q.allocated());
  EXPECT_EQ(q.get_scalefactor().indexmax() - q.get_scalefactor().indexmin() + 1, 0);
}

TEST_F(ParameterFamilies, StartValuesGivenBeforeAllocationReachTheMembers) {
  param_init_number_vector q;
  q.set_initial_value(dvec({0.5, 1.5}));
  q.allocate(1, 2, "q");
  EXPECT_EQ(value(q[1]), 0.5);
  EXPECT_EQ(value(q[2]), 1.5);

  param_init_number_vector late;
  late.allocate(1, 2, "late");
  late.set_initial_value(dvec({7.0, 8.0}));
  EXPECT_EQ(value(late[1]), 0.0);
  EXPECT_EQ(value(late[2]), 0.0);
}

TEST_F(ParameterFamilies, VectorFamiliesGiveEachMemberItsOwnLengthAndBounds) {
  // Lengths 2, 3 and 0 at indices 0..2: the empty member is never estimated.
  param_init_vector_vector v;
  v.allocate(0, 2, 1, ivec({2, 3, 0}, 0), ivec({1, 2, 3}, 0), "v");
  param_init_bounded_vector_vector w;
  w.allocate(1, 2, 1, 2, dvec({0.0, -4.0}), dvec({2.0, 0.0}), "w");

  ASSERT_EQ(initial_params::num_initial_params, 5);
  EXPECT_EQ(label_of(0), "v[0]");
  EXPECT_EQ(label_of(2), "v[2]");
  EXPECT_EQ(label_of(4), "w[2]");
  EXPECT_EQ(v[0].size_count(), 2);
  EXPECT_EQ(v[1].size_count(), 3);
  EXPECT_EQ(v[1].phase_start, 2);
  EXPECT_EQ(v[2].size_count(), 0);
  EXPECT_EQ(v[2].phase_start, -1);
  EXPECT_EQ(w[2].get_minb(), -4.0);
  EXPECT_EQ(w[2].get_maxb(), 0.0);
  // Without files the bounded members start at their own midpoints.
  EXPECT_EQ(value(w(1, 2)), 1.0);
  EXPECT_EQ(value(w(2, 1)), -2.0);

  // The members' elements take consecutive flat places in registration
  // order: v[0] (1, 2), v[1] (3, 4, 5), then w[1] and w[2].
  value(v(0, 1)) = 10, value(v(0, 2)) = 11;
  value(v(1, 1)) = 12, value(v(1, 2)) = 13, value(v(1, 3)) = 14;
  initial_params::current_phase = 2;
  ASSERT_EQ(initial_params::nvarcalc(), 9);
  dvector x(1, 9);
  initial_params::xinit(x);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(x(i), 9.0 + i);
}

TEST_F(ParameterFamilies, MatrixFamiliesHaveRaggedMembersAndBoundedStarts) {
  // Member 1: rows 1..2 of columns 1..2 and 1..3; member 2: no rows.
  imatrix chi(1, 2, 1, 2);
  chi(1, 1) = 2, chi(1, 2) = 3;
  chi(2, 1) = 0, chi(2, 2) = 0;
  param_init_matrix_vector m;
  m.allocate(1, 2, 1, ivec({2, 0}), 1, chi, ivec({1, 3}), "m");
  ASSERT_EQ(initial_params::num_initial_params, 2);
  EXPECT_EQ(label_of(0), "m[1]");
  EXPECT_EQ(m[1].size_count(), 5);
  EXPECT_EQ(m(1, 2).indexmax(), 3);
  EXPECT_EQ(m[2].phase_start, -1);
  value(m(1, 2, 3)) = 4.5;
  EXPECT_EQ(value(m[1](2, 3)), 4.5);

  // Bounds 0 and 10: the midpoint, also when the start value lies outside.
  param_init_bounded_matrix_vector b;
  b.set_initial_value(dvec({12.0, 3.0}));
  b.allocate(1, 2, 1, 2, 1, 2, 0.0, 10.0, "b");
  for (int j = 1; j <= 2; ++j) {
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(value(b(1, j, k)), 5.0);
      EXPECT_EQ(value(b(2, j, k)), 3.0);
    }
  }
  EXPECT_EQ(b[1].phase_start, 1);
  EXPECT_EQ(label_of(3), "b[2]");
}

TEST_F(ParameterFamilies, MatrixFamiliesPassEachBoundToItsPlace) {
  // Member 1: rows 2..3, columns 4..5; member 2: rows 0..1, columns -1..0.
  param_init_matrix_vector m;
  m.allocate(1, 2, ivec({2, 0}), ivec({3, 1}), ivec({4, -1}), ivec({5, 0}), ivec({3, 2}), "m");
  param_init_bounded_matrix_vector b;
  b.allocate(1, 2, ivec({2, 0}), ivec({3, 1}), ivec({4, -1}), ivec({5, 0}), dvec({0.0, -6.0}),
             dvec({4.0, -2.0}), ivec({2, 4}), "b");
  ASSERT_EQ(initial_params::num_initial_params, 4);
  EXPECT_EQ(label_of(3), "b[2]");
  const int rows[2][2] = {{2, 3}, {0, 1}};
  const int cols[2][2] = {{4, 5}, {-1, 0}};
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(m[i].rowmin(), rows[i - 1][0]) << i;
    EXPECT_EQ(m[i].rowmax(), rows[i - 1][1]) << i;
    EXPECT_EQ(b[i].rowmin(), rows[i - 1][0]) << i;
    EXPECT_EQ(b[i].rowmax(), rows[i - 1][1]) << i;
    for (int r = rows[i - 1][0]; r <= rows[i - 1][1]; ++r) {
      EXPECT_EQ(m(i, r).indexmin(), cols[i - 1][0]) << i << "," << r;
      EXPECT_EQ(m(i, r).indexmax(), cols[i - 1][1]) << i << "," << r;
      EXPECT_EQ(b(i, r).indexmin(), cols[i - 1][0]) << i << "," << r;
      EXPECT_EQ(b(i, r).indexmax(), cols[i - 1][1]) << i << "," << r;
    }
  }
  EXPECT_EQ(m[1].phase_start, 3);
  EXPECT_EQ(m[2].phase_start, 2);
  EXPECT_EQ(b[1].phase_start, 2);
  EXPECT_EQ(b[2].phase_start, 4);
  EXPECT_EQ(b[2].get_minb(), -6.0);
  EXPECT_EQ(b[2].get_maxb(), -2.0);
  EXPECT_EQ(value(b(1, 3, 5)), 2.0);
  EXPECT_EQ(value(b(2, 0, -1)), -4.0);
}

TEST_F(ParameterFamilies, BoundedNumberFamilyTakesBoundsPerMember) {
  param_init_bounded_number_vector p;
  p.allocate(1, 3, dvec({0.0, 1.0, 2.0}), 10.0, ivec({1, 1, 3}), "p");
  ASSERT_EQ(initial_params::num_initial_params, 3);
  EXPECT_EQ(label_of(2), "p[3]");
  EXPECT_EQ(p[2].get_minb(), 1.0);
  EXPECT_EQ(p[3].get_maxb(), 10.0);
  EXPECT_EQ(value(p[1]), 5.0);
  EXPECT_EQ(value(p[3]), 6.0);
  EXPECT_EQ(p[3].phase_start, 3);
}

TEST_F(ParameterFamilies, ScaleFactorsGoToEveryMember) {
  param_init_vector_vector v;
  v.allocate(1, 3, 1, 2, "v");
  v.set_scalefactor(10.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(v[i].get_scalefactor(), 10.0);
  v.set_scalefactor(dvec({1.0, 2.0, 3.0}));
  const dvector s = v.get_scalefactor();
  ASSERT_EQ(s.indexmin(), 1);
  ASSERT_EQ(s.indexmax(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s(i), static_cast<double>(i));

  // A scaled member puts its value times its factor into the flat vector.
  value(v(3, 1)) = 0.5;
  dvector x(1, 6);
  initial_params::xinit(x);
  EXPECT_EQ(x(5), 1.5);
}

TEST_F(ParameterFamilies, VectorViewOfNumbersCarriesDerivativesToTheMembers) {
  param_init_number_vector q;
  q.allocate(1, 3, "q");
  param_init_bounded_number_vector b;
  b.allocate(1, 2, -1.0, 3.0, "b");
  // f = sum_i i q_i^2 + b_1 b_2 through the two views, with the members
  // set from the flat vector by the registry (bounded ones through their
  // transform, whose penalty is left out).
  auto f = [&](const dvar_vector& y) {
    initial_params::reset(y);
    dvar_vector qv(q);
    vector_kludge bv(b);
    dvariable total = 0.0;
    for (int i = 1; i <= 3; ++i) total += double(i) * qv(i) * qv(i);
    total += bv(1) * bv(2);
    return total;
  };
  const dvector x = make_point(1, {0.5, -1.0, 2.0, 0.3, -0.2});
  // d/dq_i = 2 i q_i; d/dy_1 = b_2 db_1/dy_1 and d/dy_2 = b_1 db_2/dy_2, with
  // b = -1 + 4 (c sin(y pi/2) + 0.5) and c just below one half.
  const double half_pi = 1.5707963267948966;
  const double c = 0.4999999999999999;
  const double b1 = -1.0 + 4.0 * (c * std::sin(0.3 * half_pi) + 0.5);
  const double b2 = -1.0 + 4.0 * (c * std::sin(-0.2 * half_pi) + 0.5);
  const double db1 = 4.0 * c * half_pi * std::cos(0.3 * half_pi);
  const double db2 = 4.0 * c * half_pi * std::cos(-0.2 * half_pi);
  expect_gradient_agrees("views of number families", f, x, {1.0, -4.0, 12.0, b2 * db1, b1 * db2}, 1e-6);
}

TEST_F(ParameterFamilies, VectorViewHoldsCopiesWhileMatrixViewSharesTheMembers) {
  param_init_number_vector q;
  q.allocate(2, 3, "q");
  value(q[2]) = 1.0;
  vector_kludge qv(q);
  EXPECT_EQ(qv.indexmin(), 2);
  EXPECT_EQ(qv.elem_value(2), 1.0);
  qv.elem_value(2) = 9.0;
  EXPECT_EQ(value(q[2]), 1.0);

  param_init_vector_vector v;
  v.allocate(1, 2, 1, ivec({2, 3}), "v");
  param_init_bounded_vector_vector w;
  w.allocate(1, 1, 1, 2, 0.0, 1.0, "w");
  matrix_kludge mv(v);
  matrix_kludge mw(w);
  EXPECT_EQ(mv.rowmin(), 1);
  EXPECT_EQ(mv.rowmax(), 2);
  EXPECT_EQ(mv(2).indexmax(), 3);
  mv(2).elem_value(3) = 7.0;
  EXPECT_EQ(value(v(2, 3)), 7.0);
  mw(1).elem_value(1) = 0.25;
  EXPECT_EQ(value(w(1, 1)), 0.25);

  param_init_vector_vector none;
  matrix_kludge empty(none);
  EXPECT_EQ(empty.get_shape(), nullptr);
}

}  // namespace
