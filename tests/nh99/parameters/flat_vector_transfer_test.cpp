// Moving values between the flat vector and model storage: consecutive
// stretches in element order, the scaled, bounded and flagged forms, the
// straight-through transfer of bounded numbers, the penalties and their
// derivatives, the inverse forms and the round trip between the two
// directions, and the refusal of partial transfers past a vector's end.
#include <cmath>
#include <memory>
#include <quillet.hpp>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

const double half_pi = 1.5707963267948966;

// The sine map of the penalised variable transform, as a formula.
double sine_value(double y, double fmin, double fmax) {
  // The factor is a little under 0.5, so the result stays below fmax even where the sine is 1. At
  // y = 0 it gives the midpoint, for example 4 for the range 2 to 6, and y from -1 to 1 covers the
  // range once.
  return fmin + (fmax - fmin) * (0.5 + 0.4999999999999999 * std::sin(y * half_pi));
}

class FlatVectorTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both switches are static and some tests turn them on. Clearing them before and after each
    // test keeps a changed bound map from reaching the next one, even when a test stops early.
    initial_params::straight_through_flag = 0;
    gradient_structure::Hybrid_bounded_flag = 0;
    gs = std::make_unique<gradient_structure>();
  }
  void TearDown() override {
    initial_params::straight_through_flag = 0;
    gradient_structure::Hybrid_bounded_flag = 0;
  }
  std::unique_ptr<gradient_structure> gs;
};

using FlatVectorTransferDeathTest = FlatVectorTransfer;

TEST_F(FlatVectorTransfer, ObjectsTakeConsecutiveStretchesInElementOrder) {
  dvar_vector x(dvector(make_point(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})));
  dvariable a;
  dvar_vector v(0, 2);
  dvar_vector empty;
  // Rows 1 and 3 have columns; row 2 is left unallocated.
  dvar_matrix m(1, 3);
  m(1).allocate(2, 3);
  m(3).allocate(1, 1);
  dvar3_array t(1, 2, 1, 1, 1, 2);

  // Each transfer advances ii by the number of elements it moved, so the order of the calls is the
  // layout: a takes entry 1, v takes 2 to 4, m takes 5 to 7 and t takes 8 to 11. The empty vector
  // and the unallocated row take none, and entry 12 stays unread.
  int ii = 1;
  set_value(a, x, ii);
  set_value(v, x, ii);
  set_value(empty, x, ii);
  EXPECT_EQ(ii, 5);
  set_value(m, x, ii);
  EXPECT_EQ(ii, 8);
  set_value(t, x, ii);
  EXPECT_EQ(ii, 12);

  EXPECT_EQ(value(a), 1.0);
  EXPECT_EQ(v.elem_value(0), 2.0);
  EXPECT_EQ(v.elem_value(2), 4.0);
  EXPECT_EQ(value(m(1, 2)), 5.0);
  EXPECT_EQ(value(m(1, 3)), 6.0);
  EXPECT_EQ(value(m(3, 1)), 7.0);
  EXPECT_EQ(value(t(1, 1, 1)), 8.0);
  EXPECT_EQ(value(t(1, 1, 2)), 9.0);
  EXPECT_EQ(value(t(2, 1, 2)), 11.0);

  // The inverse puts the same values back in the same places.
  dvector y(1, 11);
  y = 0.0;
  ii = 1;
  set_value_inv(a, y, ii);
  set_value_inv(v, y, ii);
  set_value_inv(empty, y, ii);
  set_value_inv(m, y, ii);
  set_value_inv(t, y, ii);
  EXPECT_EQ(ii, 12);
  // Entry i of the source held the number i, so finding i at place i proves that both directions
  // walk the objects in the same order.
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(y(i), i) << i;
}

// The scale applies to the flat side. The entry 30 becomes the element 3 on the way in, and the
// element 3 becomes 30 again on the way out, so both directions need the same scale.
TEST_F(FlatVectorTransfer, ScaledFormsDivideOnTheWayInAndMultiplyOnTheWayOut) {
  dvar_vector x(dvector(make_point(1, {10, 20, 30, 40, 50})));
  dvariable a;
  dvar_vector v(1, 2);
  dvar_matrix m(1, 1, 1, 2);
  int ii = 1;
  set_value(a, x, ii, 10.0);
  set_value(v, x, ii, 10.0);
  set_value(m, x, ii, 10.0);
  EXPECT_EQ(ii, 6);
  EXPECT_DOUBLE_EQ(value(a), 1.0);
  EXPECT_DOUBLE_EQ(v.elem_value(2), 3.0);
  EXPECT_DOUBLE_EQ(value(m(1, 2)), 5.0);

  dvector y(1, 5);
  ii = 1;
  set_value_inv(a, y, ii, 10.0);
  set_value_inv(v, y, ii, 10.0);
  set_value_inv(m, y, ii, 10.0);
  for (int i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(y(i), 10.0 * i) << i;
}

TEST_F(FlatVectorTransfer, BoundedNumberAtZeroIsTheMidpointWithoutPenalty) {
  dvar_vector x(dvector(make_point(1, {0.0, 1.0})));
  dvariable a, b;
  dvariable pen = 0.0;
  int ii = 1;
  set_value(a, x, ii, 2.0, 6.0, pen);
  EXPECT_DOUBLE_EQ(value(a), 4.0);
  EXPECT_NEAR(value(pen), 0.0, 1e-20);
  // t = 0.9999999999999999 at y = 1: the value stays just below the bound.
  set_value(b, x, ii, 0.0, 1.0, pen);
  EXPECT_EQ(ii, 3);
  // With the range 0 to 1 the value is the map's fraction itself, so it can be compared exactly.
  EXPECT_EQ(value(b), 0.9999999999999999);
  EXPECT_GT(value(pen), 0.0);
}

TEST_F(FlatVectorTransfer, BoundedFormsFollowTheSineMapAndTheirScale) {
  // A scale of 0 in a row is only this test's mark for the overload without a scale; it is never
  // passed on, as the scaled form divides by it. The row with y = 4 and scale 10 maps u = 0.4.
  struct row {
    double y, fmin, fmax, s;
  };
  for (const row& r : {row{0.3, 0.0, 1.0, 0.0}, row{-0.8, -5.0, 2.0, 0.0}, row{4.0, 1.0, 3.0, 10.0},
                       row{-1.5, 0.0, 100.0, 2.0}}) {
    dvar_vector x(dvector(make_point(1, {r.y})));
    dvariable t;
    dvariable pen = 0.0;
    int ii = 1;
    if (r.s == 0.0) {
      set_value(t, x, ii, r.fmin, r.fmax, pen);
    } else {
      set_value(t, x, ii, r.fmin, r.fmax, pen, r.s);
    }
    const double u = r.s == 0.0 ? r.y : r.y / r.s;
    EXPECT_NEAR(value(t), sine_value(u, r.fmin, r.fmax), 1e-13) << r.y;
    EXPECT_EQ(ii, 2);
  }
}

TEST_F(FlatVectorTransfer, PenalisedVectorGradientMatchesDifferences) {
  struct row {
    double s;
  };
  for (const row& r : {row{0.0}, row{3.0}}) {
    auto f = [&](const dvar_vector& x) {
      dvar_vector t(1, 3);
      dvariable pen = 0.0;
      int ii = 1;
      if (r.s == 0.0) {
        set_value(t, x, ii, -1.0, 4.0, pen);
      } else {
        set_value(t, x, ii, -1.0, 4.0, pen, r.s);
      }
      // The penalty is very small next to the rest of the sum. The factor 1e6 makes its derivative
      // large enough for an error in it to show in the comparison.
      dvariable f = t(1) * t(2) + t(3) + 1e6 * pen;
      return f;
    };
    expect_gradient_agrees("bounded vector", f, make_point(1, {0.4, -0.7, 0.9}), {}, 1e-6);
  }
}

// The matrix takes entries 1 to 4 and the array takes 5 and 6, all adding to one penalty. Each
// element also enters a product, so every flat entry has a derivative to check.
TEST_F(FlatVectorTransfer, BoundedMatrixAndArrayFormsPenaliseEveryElement) {
  auto f = [](const dvar_vector& x) {
    dvar_matrix m(1, 2, 1, 2);
    dvar3_array a(1, 1, 1, 1, 1, 2);
    dvariable pen = 0.0;
    int ii = 1;
    set_value(m, x, ii, 0.0, 2.0, pen);
    set_value(a, x, ii, 0.0, 2.0, pen);
    dvariable f = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1) + a(1, 1, 1) * a(1, 1, 2) + 1e6 * pen;
    return f;
  };
  expect_gradient_agrees("bounded matrix and array", f, make_point(1, {0.1, -0.2, 0.3, 0.5, -0.6, 0.8}));
}

// The value goes through the bound map, but the derivative passes back as if the value were the
// flat entry itself. Differences of the function would follow the sine map and disagree, so the
// recorded gradient is compared with a formula instead.
TEST_F(FlatVectorTransfer, StraightThroughGivesTheBoundedValueAndTheIdentitysDerivative) {
  initial_params::straight_through_flag = 1;
  const double fmin = 1.0, fmax = 5.0, r = fmax - fmin;
  const double y0 = 0.3;
  double seen = 0.0;
  auto f = [&](const dvar_vector& x) {
    dvariable t;
    dvariable pen = 0.0;
    int ii = 1;
    set_value(t, x, ii, fmin, fmax, pen);
    EXPECT_EQ(ii, 2);
    seen = value(t);
    dvariable f = t + 1e6 * pen;
    return f;
  };
  const dvector g = recorded_gradient(f, make_point(1, {y0}));
  const double v = boundp(y0, fmin, fmax);
  EXPECT_DOUBLE_EQ(seen, v);
  // The penalty depends on z, the value's fraction of the range, and the last division by r turns
  // the derivative by z into one by the value. For y = 0.3, z is about 0.727 and the weighted
  // penalty adds about 0.143 to the 1 from the value. The 1e-40 terms keep the divisions finite at
  // the bounds.
  const double z = (v - fmin) / r;
  const double dpen = -(1e-6 / r) * (-1.0 / (1.0 - z + 1e-40) + 1.0 / (z + 1e-40)) / r;
  EXPECT_NEAR(g(1), 1.0 + 1e6 * dpen, 1e-9);
}

TEST_F(FlatVectorTransfer, FlagsFixElementsWithoutTakingEntries) {
  dvar_vector x(dvector(make_point(1, {0.0, 0.0})));
  dvar_vector t(1, 3);
  dvariable pen = 0.0;
  ivector flags(1, 3);
  flags(1) = 1, flags(2) = 0, flags(3) = 1;
  int ii = 1;
  // A zero flag gives element 2 the fixed value 7.5 and leaves the index alone, so element 3 reads
  // entry 2, not entry 3. Two entries therefore fill three elements and ii ends at 3.
  set_value(t, x, ii, 0.0, 10.0, pen, 2.0, flags, 7.5);
  EXPECT_EQ(ii, 3);
  EXPECT_DOUBLE_EQ(t.elem_value(1), 5.0);
  EXPECT_DOUBLE_EQ(t.elem_value(2), 7.5);
  EXPECT_DOUBLE_EQ(t.elem_value(3), 5.0);

  // Element 1 is moved off the midpoint so that its flat entry is not zero: a quarter of the range
  // maps back to -1/3, and the scale 2 makes it -2/3. The flagged element is skipped, so y(2)
  // comes from element 3.
  t.elem_value(1) = 2.5;
  dvector y(1, 2);
  ii = 1;
  set_value_inv(t, y, ii, 0.0, 10.0, 2.0, flags);
  EXPECT_EQ(ii, 3);
  EXPECT_NEAR(y(1), 2.0 * boundpin(2.5, 0.0, 10.0), 1e-15);
  EXPECT_NEAR(y(2), 0.0, 1e-15);
}

TEST_F(FlatVectorTransfer, PartialFormsTakeTheFirstElementsOfEachRow) {
  dvar_vector x(dvector(make_point(1, {1, 2, 3, 4, 5, 6})));
  dvar_matrix m(1, 2, 0, 2);
  m = 0.0;
  int ii = 1;
  // Two elements are taken from each row, counted from the row's lowest index. Row 1 takes entries
  // 1 and 2, row 2 takes 3 and 4, and column 2 keeps its zero.
  set_value_partial(m, x, ii, 2);
  EXPECT_EQ(ii, 5);
  EXPECT_EQ(value(m(1, 0)), 1.0);
  EXPECT_EQ(value(m(1, 1)), 2.0);
  EXPECT_EQ(value(m(1, 2)), 0.0);
  EXPECT_EQ(value(m(2, 1)), 4.0);

  dvar_vector v(3, 5);
  dvariable pen = 0.0;
  set_value_partial(v, x, ii, 1, 0.0, 2.0, pen);
  EXPECT_EQ(ii, 6);
  // The entry is 5, well outside -1 to 1. The sine repeats, so 5 gives the same value as 1, just
  // under the upper bound 2.
  EXPECT_NEAR(v.elem_value(3), sine_value(5.0, 0.0, 2.0), 1e-14);

  dvector y(1, 4);
  ii = 1;
  set_value_inv_partial(m, y, ii, 2);
  EXPECT_EQ(ii, 5);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(y(i), i) << i;
}

// The flat vectors have four places, enough for the three asked for. It is the two-element vector
// that is too short, and both directions must stop rather than go past its end.
TEST_F(FlatVectorTransferDeathTest, PartialTransferPastTheLastElementStops) {
  dvar_vector x(dvector(make_point(1, {1, 2, 3, 4})));
  dvar_vector v(1, 2);
  dvector y(1, 4);
  int ii = 1;
  EXPECT_FATAL(set_value_partial(v, x, ii, 3), 1,
               "index out of range in set_value_patial(_CONST dvar_vector&, ... ");
  EXPECT_FATAL(set_value_inv_partial(v, y, ii, 3), 1, "index out of range in set_value_inv_partial");
}

TEST_F(FlatVectorTransfer, InverseOfBoundedValuesOnTheRangeAndOutsideIt) {
  ad_printf = nullptr;
  struct row {
    double v, fmin, fmax, s, expected;
  };
  // Values on a bound map to exactly -1 or 1, times the scale. Values outside are first pulled in
  // to 0.0001 or 0.9999 of the range, so -3 gives about -0.987 and ends up further inside than a
  // value lying on the bound.
  for (const row& r :
       {row{5.0, 0.0, 10.0, 1.0, 0.0}, row{0.0, 0.0, 10.0, 1.0, -1.0}, row{0.0, 0.0, 10.0, 3.0, -3.0},
        row{10.0, 0.0, 10.0, 2.0, 2.0}, row{-3.0, 0.0, 10.0, 1.0, std::asin(2 * 0.0001 - 1) / half_pi},
        row{12.0, 0.0, 10.0, 1.0, std::asin(2 * 0.9999 - 1) / half_pi}}) {
    dvariable x(r.v);
    dvector y(1, 3);
    int ii = 1;
    set_value_inv(x, y, ii, r.fmin, r.fmax, r.s);
    // The cast picks the overload for the variable base type, and the next call the one for a
    // plain number. Neither takes a scale, so both must give the first result divided by s.
    set_value_inv(static_cast<const prevariable&>(x), y, ii, r.fmin, r.fmax);
    set_value_inv(r.v, y, ii, r.fmin, r.fmax);
    EXPECT_EQ(ii, 4);
    EXPECT_NEAR(y(1), r.expected, 1e-12) << r.v;
    EXPECT_NEAR(y(2), r.expected / r.s, 1e-12) << r.v;
    EXPECT_NEAR(y(3), r.expected / r.s, 1e-12) << r.v;
  }
}

TEST_F(FlatVectorTransfer, InverseWithTheLogisticMap) {
  gradient_structure::Hybrid_bounded_flag = 1;
  const double v = 3.0, fmin = 1.0, fmax = 11.0;
  dvariable x(v);
  dvector y(1, 1);
  int ii = 1;
  set_value_inv(x, y, ii, fmin, fmax);
  // For v = 3 in the range 1 to 11 the ratio is 8/2 = 4, so y is about -1.386. The 1e-20 terms
  // keep the logarithm and the division finite when v lies on a bound.
  EXPECT_NEAR(y(1), -std::log(1e-20 + (fmax - v) / (v - fmin + 1e-20)), 1e-14);

  // y = -25 takes the e^y / (1 + e^y) branch of the forward map, no penalty.
  dvar_vector xf(dvector(make_point(1, {-25.0})));
  dvariable t;
  dvariable pen = 0.0;
  ii = 1;
  set_value(t, xf, ii, fmin, fmax, pen);
  EXPECT_NEAR(value(t), fmin + (fmax - fmin) * std::exp(-25.0) / (1.0 + std::exp(-25.0)), 1e-15);
  EXPECT_EQ(value(pen), 0.0);
}

// The flat vector carries no record of objects, ranges or scales. The forward calls must repeat
// the inverse calls in the same order with the same bounds and scales, or every later object reads
// wrong entries. The 13 places are 3 for v, 4 and 4 for the two copies of m, and 2 for a.
TEST_F(FlatVectorTransfer, InverseThenForwardGivesTheValuesBack) {
  dvar_vector v(1, 3);
  v.elem_value(1) = 0.5, v.elem_value(2) = 7.25, v.elem_value(3) = 9.9;
  dvar_matrix m(1, 2, 1, 2);
  m(1, 1) = 1.0, m(1, 2) = 2.0, m(2, 1) = 3.0, m(2, 2) = 4.0;
  dvar3_array a(1, 2, 1, 1, 1, 1);
  a(1, 1, 1) = 6.0, a(2, 1, 1) = 8.0;
  dvector y(1, 13);
  int ii = 1;
  set_value_inv(v, y, ii, 0.0, 10.0, 10.0);
  set_value_inv(m, y, ii, 0.0, 5.0);
  set_value_inv(m, y, ii, 0.0, 5.0, 4.0);
  set_value_inv(a, y, ii, 5.0, 9.0);
  EXPECT_EQ(ii, 14);

  const dvar_vector x(y);
  dvar_vector v2(1, 3);
  dvar_matrix m2(1, 2, 1, 2), m3(1, 2, 1, 2);
  dvar3_array a2(1, 2, 1, 1, 1, 1);
  dvariable pen = 0.0;
  ii = 1;
  set_value(v2, x, ii, 0.0, 10.0, pen, 10.0);
  set_value(m2, x, ii, 0.0, 5.0, pen);
  set_value(m3, x, ii, 0.0, 5.0, pen, 4.0);
  set_value(a2, x, ii, 5.0, 9.0, pen);
  EXPECT_EQ(ii, 14);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(v2.elem_value(i), v.elem_value(i), 1e-12) << i;
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(value(m2(i, j)), value(m(i, j)), 1e-12);
      EXPECT_NEAR(value(m3(i, j)), value(m(i, j)), 1e-12);
    }
  }
  EXPECT_NEAR(value(a2(2, 1, 1)), 8.0, 1e-12);
}

TEST_F(FlatVectorTransfer, ConstantSourcesAndUnallocatedRowsAndSlices) {
  dvector dv(make_point(2, {1.0, 2.0}));
  dmatrix dm(1, 3);
  dm(1).allocate(1, 2);
  dm(1)(1) = 3.0, dm(1)(2) = 4.0;
  dm(3).allocate(1, 1);
  dm(3)(1) = 5.0;
  d3_array da(1, 1, 1, 1, 1, 1);
  da(1, 1, 1) = 6.0;
  dvector empty;
  dvector y(1, 9);
  int ii = 1;
  set_value_inv(dv, y, ii);
  set_value_inv(empty, y, ii);
  set_value_inv(dm, y, ii);
  set_value_inv(da, y, ii);
  set_value_inv(dv, y, ii, 3.0);
  set_value_inv(7.0, y, ii);
  EXPECT_EQ(ii, 10);
  // In order these are dv, the two allocated rows of dm, da, dv times 3, and the single number.
  // The empty vector and the unallocated row 2 leave no gap between them.
  const std::vector<double> expected = {1, 2, 3, 4, 5, 6, 3, 6, 7};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(y(i), expected[i - 1]) << i;

  dvector yb(1, 6);
  ii = 1;
  set_value_inv(dv, yb, ii, 0.0, 4.0);
  set_value_inv_partial(dv, yb, ii, 1, 0.0, 4.0);
  set_value_inv(dm, yb, ii, 0.0, 10.0);
  // The six places are two from dv, one from its partial form and three from the allocated rows of
  // dm, so yb(6) is the element 5 in the range 0 to 10.
  EXPECT_EQ(ii, 7);
  EXPECT_NEAR(yb(1), boundpin(1.0, 0.0, 4.0), 1e-15);
  EXPECT_NEAR(yb(2), boundpin(2.0, 0.0, 4.0), 1e-15);
  EXPECT_NEAR(yb(3), boundpin(1.0, 0.0, 4.0), 1e-15);
  EXPECT_NEAR(yb(6), boundpin(5.0, 0.0, 10.0), 1e-15);
}

TEST_F(FlatVectorTransfer, ScaledSineTransformsOfTheirOwn) {
  // At y = s the map reaches fmax exactly and the penalty is at its guard.
  double pen = 0.0;
  EXPECT_EQ(boundp(2.0, 1.0, 3.0, pen, 2.0), 3.0);
  // The offset -log 4 makes the penalty zero at the midpoint, where both fractions are 1/2. The
  // value lies on the upper bound here, one logarithm's argument would be 0, and 1e-40 limits the
  // result to about 4.5e-4.
  EXPECT_NEAR(pen, (1e-5 / 2.0) * (-std::log(1e-40) - std::log(4.0)), 1e-12);
  pen = 0.0;
  EXPECT_EQ(boundp(0.0, 1.0, 3.0, pen, 2.0), 2.0);
  EXPECT_EQ(pen, 0.0);

  auto f = [](const dvar_vector& x) {
    dvariable pen = 0.0;
    dvariable y = x(1);
    dvariable v = boundp(y, -2.0, 6.0, pen, 4.0);
    dvariable f = v * v + 1e5 * pen;
    return f;
  };
  expect_gradient_agrees("scaled boundp", f, make_point(1, {1.3}));
}

// Up to the limit the value passes through without penalty. Above it, with u the excess, the
// result is limit + u/(1+u) and the penalty is u squared: 3 against a limit of 2 gives 2.5 and 1.
// Since u/(1+u) stays below 1, the result never reaches limit + 1.
TEST_F(FlatVectorTransfer, SoftUpperLimitJoinsTheIdentityAtTheLimit) {
  dvariable pen = 0.0;
  dvariable x(2.0);
  dvariable at = mf_upper_bound(x, 2.0, pen);
  EXPECT_EQ(value(at), 2.0);
  EXPECT_EQ(value(pen), 0.0);
  dvariable above(3.0);
  dvariable limited = mf_upper_bound(above, 2.0, pen);
  EXPECT_DOUBLE_EQ(value(limited), 2.5);
  EXPECT_DOUBLE_EQ(value(pen), 1.0);

  auto f = [](const dvar_vector& x) {
    dvariable pen = 0.0;
    dvariable limited = mf_upper_bound(x(1), 1.0, pen);
    dvariable f = limited + 3.0 * pen;
    return f;
  };
  // u = x - 1 = 0.5: d/dx (1 + u/(1+u) + 3u^2) = 1/(1+u)^2 + 6u.
  expect_gradient_agrees("mf_upper_bound", f, make_point(1, {1.5}), {1.0 / 2.25 + 3.0});
}

}  // namespace
