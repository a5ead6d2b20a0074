// The random-effects parameter matrices, the deviation vector, the bounded
// random-effects vector and the vectors of parameter numbers: positions taken
// row by row, scale factors, allocation, and values from the independents
// whose value, gradient and Hessian are those of the same transfer written
// on first-order variables (the ordinary evaluation's twins).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <quillet.hpp>

#include "df1b2/df1b2_init_bounded_vectors.hpp"
#include "df1b2/df1b2_init_matrices.hpp"
#include "df1b2/df1b2_init_number_vectors.hpp"
#include "df1b2/df1b2_pointer_table.hpp"
#include "gradient_check.hpp"
#include "three_passes.hpp"

namespace {

// Copies a list counted from 0 into a dvector counted from 1, so {1, 2, 3} gives d(1) = 1 and d(3)
// = 3.
dvector dvec(const std::vector<double>& v) {
  dvector d(1, static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) d(static_cast<int>(i) + 1) = v[i];
  return d;
}

// Value, gradient and Hessian of the second-order f at x0 against the
// first-order g: the Hessian against central differences of g's gradient.
void expect_twins_agree(const df1b2_function& f, const recorded_function& g, const std::vector<double>& x0) {
  gradient_structure gs(100000);
  const three_pass_result r = run_three_passes(x0, f);
  const dvector x = dvec(x0);
  const int n = static_cast<int>(x0.size());
  // The tolerances are relative for values above 1 and absolute below, so a value near zero
  // doesn't ask for more digits than a double holds.
  EXPECT_NEAR(r.f.u, unrecorded_value(g, x), 1e-12 * std::fmax(1.0, std::fabs(r.f.u)));
  const dvector grad = recorded_gradient(g, x);
  const double h = 1e-5;
  for (int i = 0; i < n; ++i) {
    // u_dot counts the directions from 0 and grad from 1, hence the shift.
    EXPECT_NEAR(r.f.u_dot[i], grad(i + 1), 1e-10 * std::fmax(1.0, std::fabs(grad(i + 1)))) << i;
    std::vector<double> up = x0;
    std::vector<double> down = x0;
    up[i] += h;
    down[i] -= h;
    // Moving x0[i] alone by h each way gives row i of the Hessian. The differences carry
    // truncation and rounding errors, so they are held to 1e-6 where the gradient above is held to
    // 1e-10.
    const dvector d2 = (recorded_gradient(g, dvec(up)) - recorded_gradient(g, dvec(down))) / (2 * h);
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(r.x[i].u_bar[j], d2(j + 1), 1e-6 * std::fmax(1.0, std::fabs(d2(j + 1)))) << i << " " << j;
    }
  }
}

// Rows 1..2 over 1..2 and 0..2.
index_type ragged_lower() {
  ivector lb(1, 2);
  lb(1) = 1;
  lb(2) = 0;
  return index_type(lb);
}

TEST(RandomEffectsParameterMatrices, TakePositionsRowByRowOverRaggedRows) {
  df1b2_test_calculation calculation(1);
  const int before = initial_df1b2params::num_initial_df1b2params;
  {
    df1b2_init_matrix m;
    df1b2_init_bounded_matrix b;
    // Registration order fixes the positions: m, allocated first, takes 1 to 5 (two elements in
    // row 1, three in row 2), and b takes 6 and 7.
    m.allocate(1, 2, ragged_lower(), index_type(2), 1, "m");
    b.allocate(1, 1, 1, 2, -1.0, 3.0, 1, "b");
    EXPECT_EQ(m.size_count(), 5);
    EXPECT_TRUE(allocated(m));
    // The names label the matrix parts.
    EXPECT_EQ(std::string(m.label()), "m");
    EXPECT_EQ(std::string(b.label()), "b");
    const dvector x = dvec({1, 2, 3, 4, 5, 0.3, -0.6});
    // Row by row, m(1,1) gets 1, m(1,2) gets 2 and m(2,0) gets 3. Row 2 starts at column 0, so
    // m(2,1) is the fourth element, and b(1,2) takes the last entry, -0.6.
    initial_df1b2params::reset_all(x);
    EXPECT_EQ(value(m(1, 2)), 2.0);
    EXPECT_EQ(value(m(2, 0)), 3.0);
    EXPECT_EQ(value(m(2, 2)), 5.0);
    const double pen = 0.0;
    EXPECT_EQ(value(b(1, 2)), boundp(-0.6, -1.0, 3.0, pen));
    EXPECT_EQ(initial_df1b2params::set_index(), 7);
    EXPECT_EQ(m(2, 1).ind_index, 4);
    EXPECT_EQ(b(1, 1).ind_index, 6);

    // The bounded matrix keeps the plain transform's factor in the Monte
    // Carlo phase; the unbounded one divides by its scale factor.
    m.scalefactor = 4.0;
    // Both matrices were allocated with phase 1, so in this phase both are active and all seven
    // elements get a factor.
    initial_df1b2params::current_phase = 1;
    initial_params::mc_phase = 1;
    dvector d(1, 7);
    EXPECT_EQ(initial_df1b2params::stddev_scale(d, x), 7);
    // The flag is static and outlives the test, so it goes back to 0 as soon as the factors are
    // stored in d.
    initial_params::mc_phase = 0;
    // Position 3 is m(2,0), whose factor is 1 / 4.
    EXPECT_EQ(d(3), 0.25);
    EXPECT_DOUBLE_EQ(d(7), ndfboundp(-0.6, -1.0, 3.0, pen));
    // The two transforms must differ at this point, or the check above could not tell which of
    // them gave the factor.
    EXPECT_NE(d(7), ndfboundp_mc(-0.6, -1.0, 3.0, pen));
  }
  // The inner block has ended and destroyed both matrices, which must have taken themselves out of
  // the registry.
  EXPECT_EQ(initial_df1b2params::num_initial_df1b2params, before);
  clear_tape(*f1b2gradlist);
}

TEST(RandomEffectsParameterMatrices, BoundedMatrixStartsAtTheMidpointOnlyWithRaggedBoundsAndPhase) {
  df1b2_test_calculation calculation(1);
  df1b2_init_bounded_matrix with_phase;
  with_phase.allocate(1, 2, ragged_lower(), index_type(2), 1.0, 4.0, 2, "a");
  // The midpoint of the bounds 1 and 4 is 2.5.
  EXPECT_EQ(value(with_phase(2, 0)), 2.5);
  EXPECT_EQ(with_phase.phase_start, 2);
  df1b2_init_bounded_matrix plain;
  plain.allocate(1, 2, ragged_lower(), index_type(2), 1.0, 4.0, "b");
  // The overload without a phase stores the bounds but leaves the elements at 0, so callers can't
  // count on a start between 1 and 4.
  EXPECT_EQ(value(plain(2, 0)), 0.0);
  EXPECT_EQ(plain.minb, 1.0);
  EXPECT_EQ(plain.maxb, 4.0);
  clear_tape(*f1b2gradlist);
}

// The bounded matrix from the independents: each element the recorded bound
// transform of its independent, the penalties summed; the pointer table,
// when set, receives each element and its independent's number from the
// incoming position.
TEST(RandomEffectsParameterMatrices, BoundedMatrixFromIndependentsIsTheScalarTransform) {
  auto second = [](const init_df1b2vector& y) {
    df1b2_init_bounded_matrix b;
    b.allocate(1, 2, ragged_lower(), index_type(2), -2.0, 5.0, 1, "b");
    df1b2_pointer_table table(5);
    // The static pointer refers to a local table, so it must be null again before the lambda
    // returns.
    initial_df1b2params::pointer_table = &table;
    df1b2variable pen = 0.0;
    int ii = 1;
    b.set_value(y, ii, pen);
    initial_df1b2params::pointer_table = nullptr;
    // Each of the five elements moves the position on by one, from 1 to 6.
    EXPECT_EQ(ii, 6);
    // Row by row, the fourth element is b(2,1), after b(1,1), b(1,2) and b(2,0).
    EXPECT_EQ(table.element(4), &b(2, 1));
    EXPECT_EQ(table.index(4), 4);
    // The products join elements of both rows, so a swapped position changes the value or the
    // mixed second derivatives. The weight on the penalty makes its share count for more in the
    // comparison.
    return df1b2variable(b(1, 1) * b(2, 2) + b(1, 2) * b(2, 0) * b(2, 1) + 100.0 * pen);
  };
  auto first = [](const dvar_vector& x) {
    dvariable pen = 0.0;
    dvar_vector t(1, 5);
    // The flat t holds the elements in row order: t(3) stands for b(2,0) and t(5) for b(2,2),
    // which the return below relies on.
    for (int i = 1; i <= 5; ++i) t(i) = boundp(x(i), -2.0, 5.0, pen);
    return dvariable(t(1) * t(5) + t(2) * t(3) * t(4) + 100.0 * pen);
  };
  expect_twins_agree(second, first, {0.2, -0.4, 0.9, 1.3, -1.1});
}

TEST(RandomEffectsDeviationVector, RemovesTheMeanWithItsPenaltyAsTheFirstOrderTwin) {
  // The vector reads mc_phase when it takes its values, so the flag is set before either twin
  // runs.
  for (int mc : {0, 1}) {
    initial_params::mc_phase = mc;
    auto second = [](const init_df1b2vector& y) {
      df1b2_init_bounded_dev_vector v;
      v.allocate(1, 3, -1.0, 1.0, 1);
      df1b2variable pen = 0.0;
      int ii = 1;
      v.set_value(y, ii, pen);
      return df1b2variable(v(1) * v(1) * 3.0 + v(2) * v(3) + pen);
    };
    auto first = [mc](const dvar_vector& x) {
      dvariable pen = 0.0;
      dvar_vector t(1, 3);
      for (int i = 1; i <= 3; ++i) t(i) = boundp(x(i), -1.0, 1.0, pen);
      const dvariable m = (t(1) + t(2) + t(3)) / 3.0;
      // The penalty on the mean is added in both phases; only the subtraction of the mean is left
      // out in the Monte Carlo phase. The mean is computed before t changes, so the penalty sees
      // the unshifted elements.
      pen += 10000.0 * m * m;
      if (!mc) t -= m;
      return dvariable(t(1) * t(1) * 3.0 + t(2) * t(3) + pen);
    };
    expect_twins_agree(second, first, {0.3, -0.1, 0.05});
  }
  initial_params::mc_phase = 0;
}

TEST(RandomEffectsBoundedVector, ElementTakesItsIndependentThroughTheBound) {
  auto second = [](const init_df1b2vector& y) {
    re_df1b2_init_bounded_vector u;
    u.allocate(1, 3, 0.0, 2.0, 1);
    u[1] = 0.0;
    u[3] = 0.0;
    df1b2variable pen = 0.0;
    // Starting at 2 makes the element take y(2) and leaves the position at 3. Its place in the
    // vector and the number of its independent are separate things.
    int ii = 2;
    u(2).set_value(y, ii, pen);
    EXPECT_EQ(ii, 3);
    // The factor y(1) gives the Hessian a mixed term as well as the bound's own curvature.
    return df1b2variable(u[2] * y(1) + pen);
  };
  auto first = [](const dvar_vector& x) {
    dvariable pen = 0.0;
    dvariable t = boundp(x(2), 0.0, 2.0, pen);
    return dvariable(t * x(1) + pen);
  };
  expect_twins_agree(second, first, {0.7, -0.3});
}

TEST(RandomEffectsNumberVectors, MembersRegisterInIndexOrderWithTheirPhasesAndBounds) {
  df1b2_test_calculation calculation(1);
  const int before = initial_df1b2params::num_initial_df1b2params;
  {
    df1b2_init_number_vector a;
    ivector phases(0, 1);
    phases(0) = 1;
    phases(1) = 3;
    a.allocate(0, 1, index_type(phases));
    df1b2_init_bounded_number_vector b;
    // One number serves every member, while a vector gives each its own: both lower bounds are 0,
    // the upper ones 1 and 10.
    b.allocate(1, 2, double_index_type(0.0), double_index_type(dvec({1.0, 10.0})), index_type(2));
    // Two members from each vector are registered, and the vectors themselves add no entry.
    EXPECT_EQ(initial_df1b2params::num_initial_df1b2params, before + 4);
    EXPECT_EQ(a(1).phase_start, 3);
    EXPECT_EQ(b[2].maxb, 10.0);
    EXPECT_EQ(b(1).phase_start, 2);
    initial_df1b2params::reset_all(dvec({0.5, 1.5, 0.0, 0.0}));
    std::ostringstream s;
    s << a << "|" << b;
    // An independent of 0 maps to the middle of its bounds, 0.5 for 0 to 1 and 5 for 0 to 10. The
    // unbounded members keep 0.5 and 1.5.
    EXPECT_EQ(s.str(), "0.5 1.5 |0.5 5 ");
  }
  EXPECT_EQ(initial_df1b2params::num_initial_df1b2params, before);
  clear_tape(*f1b2gradlist);
}

}  // namespace
