// The blocks kept at the last mode: which sets of them count, the step each
// block takes, the update by a step and its gradient change, which must
// meet the secant condition B s = y and keep the block symmetric, and the
// gradient a secant step is expected to leave.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arith/dvector_arithmetic.hpp"
#include "containers/dvector.hpp"
#include "laplace/mode_block_hessians.hpp"

namespace {

// Call k's block over the random effects numbered effects, with the rows
// of H.
void keep(mode_block_hessians& kept, int k, const std::vector<int>& effects,
          const std::vector<std::vector<double>>& H) {
  std::vector<double> by_rows;
  for (const std::vector<double>& row : H) by_rows.insert(by_rows.end(), row.begin(), row.end());
  kept.keep(k, static_cast<int>(effects.size()), effects.data(), by_rows.data());
}

dvector vector_of(const std::vector<double>& v) {
  dvector r(1, static_cast<int>(v.size()));
  for (int a = 1; a <= r.indexmax(); ++a) r(a) = v[static_cast<std::size_t>(a - 1)];
  return r;
}

// Random effect 1 in a 1 x 1 block, 2 and 3 in a 2 x 2 one, and a call
// without random effects.
void keep_three_calls(mode_block_hessians& kept) {
  kept.begin();
  keep(kept, 1, {1}, {{4.0}});
  keep(kept, 2, {3, 2}, {{2.0, 0.5}, {0.5, 3.0}});
  keep(kept, 3, {}, {});
}

TEST(ModeBlockHessians, CountOnlyAWholeSetFromTheLastPass) {
  mode_block_hessians kept;
  EXPECT_FALSE(kept.complete(3, 3));
  keep_three_calls(kept);
  EXPECT_TRUE(kept.complete(3, 3));
  EXPECT_FALSE(kept.complete(4, 3));  // a call missing
  EXPECT_FALSE(kept.complete(3, 2));  // an effect beyond the model's
  kept.begin();
  keep(kept, 1, {1}, {{4.0}});
  EXPECT_FALSE(kept.complete(3, 3));  // the older blocks no longer count
  keep_three_calls(kept);
  kept.clear();
  EXPECT_FALSE(kept.complete(3, 3));
}

TEST(ModeBlockHessians, EachBlockStepsByItsOwnSolve) {
  mode_block_hessians kept;
  keep_three_calls(kept);
  // Block {3, 2}: [2 .5; .5 3] (s3, s2)' = -(g3, g2)'.
  const dvector g = vector_of({8.0, 1.0, 2.0});
  dvector s(1, 3);
  ASSERT_TRUE(kept.step(g, 1e-12, s));
  EXPECT_DOUBLE_EQ(s(1), -2.0);
  EXPECT_NEAR(2.0 * s(3) + 0.5 * s(2), -2.0, 1e-14);
  EXPECT_NEAR(0.5 * s(3) + 3.0 * s(2), -1.0, 1e-14);

  // A block whose gradient is already at the tolerance stays.
  ASSERT_TRUE(kept.step(vector_of({1e-13, 1.0, 2.0}), 1e-12, s));
  EXPECT_EQ(s(1), 0.0);

  // A block that is not positive definite has no step.
  kept.begin();
  keep(kept, 1, {1}, {{-1.0}});
  EXPECT_FALSE(kept.step(vector_of({1.0}), 1e-12, s));
}

TEST(ModeBlockHessians, UpdateMeetsTheSecantConditionWhereTheCurvatureIsPositive) {
  mode_block_hessians kept;
  keep_three_calls(kept);
  // The gradients of a quadratic with Hessian A at the blocks' effects:
  // y = A s, with A(1) = 5 and A{3, 2} = [3 1; 1 2].
  const dvector s = vector_of({0.1, -0.2, 0.3});
  const dvector y = vector_of({0.5, 0.3 * 1.0 + (-0.2) * 2.0, 0.3 * 3.0 + (-0.2) * 1.0});
  kept.update(s, y);
  // The updated blocks step a gradient y back by -s: B s = y.
  dvector back(1, 3);
  ASSERT_TRUE(kept.step(y, 1e-12, back));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(back(i), -s(i), 1e-14) << i;

  // Curvature y's <= 0 (not convex along s): the blocks stay as they were.
  mode_block_hessians unchanged;
  keep_three_calls(unchanged);
  unchanged.update(s, -1.0 * y);
  dvector before(1, 3);
  ASSERT_TRUE(unchanged.step(vector_of({8.0, 1.0, 2.0}), 1e-12, before));
  EXPECT_DOUBLE_EQ(before(1), -2.0);
}

// g(u) = 0.3 + 4u + 0.6u^2: f''' = 1.2, H(0) = 4. From u = 0 with the block
// H(0) and its curvature slope f''' / H(0), one step, the update by it and a
// second step leave g = f''' s1 (s1 + s0) / 2 exactly; the expectation
// takes f''' as the slope times the secant block, 1% off here.
TEST(ModeBlockHessians, ASecantStepLeavesTheExpectedGradient) {
  const auto gradient = [](double u) { return 0.3 + 4.0 * u + 0.6 * u * u; };
  mode_block_hessians kept;
  kept.begin();
  keep(kept, 1, {1}, {{4.0}});
  kept.keep_curvature_slope(1, 1.2 / 4.0);
  dvector u = vector_of({0.0});
  const dvector g0 = vector_of({gradient(0.0)});
  dvector s0(1, 1);
  ASSERT_TRUE(kept.step(g0, 1e-12, s0));
  // The block's first step follows no update: nothing is known of it.
  EXPECT_TRUE(std::isinf(kept.expected_gradient_after(s0, vector_of({0.0}))));
  u += s0;
  const dvector g1 = vector_of({gradient(u(1))});
  kept.update(s0, g1 - g0);
  dvector s1(1, 1);
  ASSERT_TRUE(kept.step(g1, 1e-12, s1));
  u += s1;
  const double left = gradient(u(1));
  EXPECT_NEAR(left, 0.6 * s1(1) * (s1(1) + s0(1)), 1e-15);
  EXPECT_NEAR(kept.expected_gradient_after(s1, s0), left, 0.02 * left);

  // A block of two that steps, or one without a slope, leaves nothing
  // known; a block that takes no step adds nothing.
  mode_block_hessians others;
  keep_three_calls(others);
  others.keep_curvature_slope(1, 0.3);
  const dvector s = vector_of({0.1, -0.2, 0.3});
  const dvector y = vector_of({0.5, -0.1, 0.7});
  others.update(s, y);
  EXPECT_TRUE(std::isinf(others.expected_gradient_after(vector_of({0.1, 0.1, 0.1}), s)));
  EXPECT_EQ(others.expected_gradient_after(vector_of({0.0, 0.0, 0.0}), s), 0.0);
  // Block {1}: B = y/s = 5, so f''' = 1.5.
  EXPECT_NEAR(others.expected_gradient_after(vector_of({0.1, 0.0, 0.0}), s), 0.5 * 1.5 * 0.1 * 0.2, 1e-15);
  others.begin();
  keep(others, 1, {1}, {{4.0}});
  others.update(s, y);
  EXPECT_TRUE(std::isinf(others.expected_gradient_after(vector_of({0.1}), s)));
}

}  // namespace
