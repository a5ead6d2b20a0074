// The scale vectors of the parameter transforms: the first derivative of each
// model value by its flat value (as doubles and as recorded variables), the
// second derivative, the unused Hessian slot, and the bounded matrix, whose
// elements follow the bound transform in every one of them.
#include <cmath>
#include <quillet.hpp>

#include "fresh_registry.hpp"
#include "gradient_check.hpp"

namespace {

const double half_pi = 1.5707963267948966;
const double amplitude = 0.499999999999999;

// The sine map's second derivative: v = fmin + r (a sin(x pi/2) + 1/2).
double sine_map_curvature(double x, double fmin, double fmax) {
  return -(fmax - fmin) * amplitude * half_pi * half_pi * std::sin(x * half_pi);
}

// A central second difference of the penalised constant map, with a step far
// wider than the one the scale vector uses.
double second_difference(double x, double fmin, double fmax) {
  const double h = 1e-4;
  double pen = 0.0;
  return (boundp(x + h, fmin, fmax, pen) - 2.0 * boundp(x, fmin, fmax, pen) + boundp(x - h, fmin, fmax, pen)) /
         (h * h);
}

using ScaleVectors = program_test::fresh_registry;

TEST_F(ScaleVectors, NumberWritesTheReciprocalOfItsScaleFactor) {
  param_init_number a;
  a.allocate("a");
  dvector d(1, 1), x(1, 1);
  x(1) = 0.3;
  const struct {
    double scale;
    double expected;
  } cases[] = {{4.0, 0.25}, {0.0, 1.0}, {-2.0, -0.5}};
  for (const auto& c : cases) {
    a.set_scalefactor(c.scale);
    int ii = 1;
    a.sd_scale(d, x, ii);
    EXPECT_EQ(d(1), c.expected) << "scale " << c.scale;
    EXPECT_EQ(ii, 2);
  }
}

TEST_F(ScaleVectors, BoundedNumberWritesTheSlopeOfTheSineMap) {
  param_init_bounded_number b;
  b.allocate(0.0, 2.0, "b");
  dvector d(1, 1), x(1, 1);
  int ii = 1;
  x(1) = 0.0;
  b.sd_scale(d, x, ii);
  EXPECT_DOUBLE_EQ(d(1), 2.0 * amplitude * half_pi);
  ii = 1;
  x(1) = 1.0;
  b.sd_scale(d, x, ii);
  EXPECT_NEAR(d(1), 0.0, 1e-15);

  // Scaled by 2: the flat value 0.8 is the transform's 0.4, and the slope is
  // halved; a central difference of the map through the scale agrees.
  b.set_scalefactor(2.0);
  ii = 1;
  x(1) = 0.8;
  b.sd_scale(d, x, ii);
  const double h = 1e-6;
  const double slope = (boundp((0.8 + h) / 2.0, 0.0, 2.0) - boundp((0.8 - h) / 2.0, 0.0, 2.0)) / (2.0 * h);
  EXPECT_NEAR(d(1), slope, 1e-8);
}

TEST_F(ScaleVectors, SamplingPhaseIgnoresTheVectorsScaleButNotTheNumbers) {
  param_init_bounded_vector w;
  param_init_bounded_number b;
  w.allocate(1, 2, 0.0, 4.0, "w");
  b.allocate(0.0, 4.0, "b");
  w.set_scalefactor(10.0);
  b.set_scalefactor(10.0);
  initial_params::mc_phase = 1;
  dvector d(1, 3), x(1, 3);
  x(1) = 0.5, x(2) = -2.0, x(3) = 3.0;
  EXPECT_EQ(initial_params::stddev_scale(d, x), 3);
  // The arctangent map's slope r k / (1 + y^2), k the reciprocal of 3.1415927.
  const double k = 0.31830988148145367;
  EXPECT_NEAR(d(1), 4.0 * k / (1.0 + 0.25), 1e-8);
  EXPECT_NEAR(d(2), 4.0 * k / (1.0 + 4.0), 1e-8);
  EXPECT_NEAR(d(3), 4.0 * k / (1.0 + 0.09) / 10.0, 1e-8);
}

TEST_F(ScaleVectors, VariableScalesAreOnePerUnboundedElement) {
  param_init_number a;
  param_init_vector v;
  param_init_d3array t;
  a.allocate("a");
  v.allocate(1, 3, "v");
  t.allocate(1, 2, 1, 2, 1, 2, "t");
  a.set_scalefactor(4.0);
  dvar_vector d(1, 13), x(1, 13);
  d = 7.0;
  x = 0.5;
  EXPECT_EQ(initial_params::stddev_vscale(d, x), 12);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(d.elem_value(i), 1.0) << i;
  EXPECT_EQ(d.elem_value(13), 7.0);
}

// The recorded slope carries its own derivative: the gradient of the sum of
// the bounded objects' variable scales is the map's second derivative.
TEST_F(ScaleVectors, VariableScalesOfBoundedObjectsDifferentiateToTheCurvature) {
  param_init_bounded_number b;
  param_init_bounded_vector w;
  param_init_bounded_matrix m;
  b.allocate(-1.0, 3.0, "b");
  w.allocate(1, 2, 0.0, 5.0, "w");
  m.allocate(1, 2, 1, 1, 2.0, 4.0, "m");
  const double lower[] = {-1.0, 0.0, 0.0, 2.0, 2.0};
  const double upper[] = {3.0, 5.0, 5.0, 4.0, 4.0};
  const dvector x = make_point(1, {0.3, -0.6, 0.9, 0.1, -0.95});
  std::vector<double> expected;
  for (int i = 1; i <= 5; ++i) expected.push_back(sine_map_curvature(x(i), lower[i - 1], upper[i - 1]));
  expect_gradient_agrees(
      "sum of sd_vscale",
      [](const dvar_vector& xv) {
        dvar_vector d(1, 5);
        initial_params::stddev_vscale(d, xv);
        return sum(d);
      },
      x, expected, 1e-6);
}

TEST_F(ScaleVectors, CurvatureIsTheSecondDifferenceOfTheBoundedMap) {
  param_init_number a;
  param_init_bounded_number b;
  param_init_bounded_vector w;
  param_init_bounded_matrix m;
  a.allocate("a");
  b.allocate(0.0, 2.0, "b");
  w.allocate(1, 2, -3.0, 1.0, "w");
  m.allocate(1, 1, 1, 2, 1.0, 11.0, "m");
  // The last point lies within 1e-5 of the end of the flat range, where the
  // difference is taken from the inner side only.
  const double flat[] = {0.4, 0.7, -0.35, 0.999995, -0.2, 0.5};
  const double lower[] = {0.0, 0.0, -3.0, -3.0, 1.0, 1.0};
  const double upper[] = {0.0, 2.0, 1.0, 1.0, 11.0, 11.0};
  dvector d(1, 6), x(1, 6);
  for (int i = 1; i <= 6; ++i) x(i) = flat[i - 1];
  EXPECT_EQ(initial_params::stddev_curvscale(d, x), 6);
  EXPECT_EQ(d(1), 0.0);
  for (int i = 2; i <= 6; ++i) {
    // The scale vector's own step of 1e-6 leaves rounding of a few parts in 1e3.
    const double tol = 5e-3 * (upper[i - 1] - lower[i - 1]);
    EXPECT_NEAR(d(i), second_difference(x(i), lower[i - 1], upper[i - 1]), tol) << i;
    EXPECT_NEAR(d(i), sine_map_curvature(x(i), lower[i - 1], upper[i - 1]), tol) << i;
  }
}

TEST_F(ScaleVectors, BoundedMatrixSlopesFollowItsTransformAndScale) {
  param_init_bounded_matrix m;
  m.allocate(1, 2, 0, 1, 0.0, 2.0, "m");
  dvector d(1, 4), x(1, 4);
  x(1) = 0.0, x(2) = 0.5, x(3) = -0.5, x(4) = 1.0;
  double unused = 0.0;
  int ii = 1;
  m.sd_scale(d, x, ii);
  EXPECT_EQ(ii, 5);
  EXPECT_DOUBLE_EQ(d(1), 2.0 * amplitude * half_pi);
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(d(i), ndfboundp(x(i), 0.0, 2.0, unused)) << i;

  // Scaled, and the same in the sampling phase: the matrix has no arctangent
  // transfer.
  m.set_scalefactor(4.0);
  for (int phase : {0, 1}) {
    initial_params::mc_phase = phase;
    ii = 1;
    m.sd_scale(d, x, ii);
    for (int i = 1; i <= 4; ++i) {
      EXPECT_DOUBLE_EQ(d(i), ndfboundp(x(i) / 4.0, 0.0, 2.0, unused) / 4.0) << phase << " " << i;
    }
  }
}

TEST_F(ScaleVectors, UnallocatedObjectsWriteNothing) {
  param_init_vector v;
  param_init_bounded_vector w;
  param_init_matrix m;
  param_init_bounded_matrix bm;
  param_init_d3array t;
  v.allocate(1, 0, "v");
  w.allocate(1, 0, 0.0, 1.0, "w");
  m.allocate(1, 0, 1, 2, "m");
  bm.allocate(1, 0, 1, 2, 0.0, 1.0, "bm");
  dvector d(1, 1), x(1, 1);
  dvar_vector dv(1, 1), xv(1, 1);
  initial_params* objects[] = {&v, &w, &m, &bm, &t};
  for (initial_params* p : objects) {
    int ii = 1;
    p->sd_scale(d, x, ii);
    p->curv_scale(d, x, ii);
    p->mc_scale(d, x, ii);
    p->hess_scale(d, x, ii);
    p->sd_vscale(dv, xv, ii);
    EXPECT_EQ(ii, 1);
  }
}

TEST_F(ScaleVectors, HessianSlotLeavesTheIndexOfAllButTheArray) {
  param_init_number a;
  param_init_bounded_number b;
  param_init_vector v;
  param_init_bounded_vector w;
  param_init_matrix m;
  param_init_bounded_matrix bm;
  param_init_d3array t;
  a.allocate("a");
  b.allocate(0.0, 1.0, "b");
  v.allocate(1, 3, "v");
  w.allocate(1, 2, 0.0, 1.0, "w");
  m.allocate(1, 2, 1, 2, "m");
  bm.allocate(1, 2, 1, 2, 0.0, 1.0, "bm");
  t.allocate(1, 1, 1, 1, 1, 2, "t");
  dvector d(1, 2), x(1, 2);
  d = 5.0;
  initial_params* quiet[] = {&a, &b, &v, &w, &m, &bm};
  for (initial_params* p : quiet) {
    int ii = 1;
    p->hess_scale(d, x, ii);
    EXPECT_EQ(ii, 1) << p->label();
  }
  EXPECT_EQ(d(1), 5.0);
  int ii = 1;
  t.hess_scale(d, x, ii);
  EXPECT_EQ(ii, 3);
  EXPECT_EQ(d(2), 0.0);
}

TEST_F(ScaleVectors, ChangingABoundLeavesTheValues) {
  param_init_bounded_matrix m;
  m.allocate(1, 1, 1, 2, 0.0, 1.0, "m");
  m.set_minb(-2.0);
  m.set_maxb(3.0);
  EXPECT_EQ(m.get_minb(), -2.0);
  EXPECT_EQ(m.get_maxb(), 3.0);
  EXPECT_EQ(m(1).elem_value(1), 0.5);
  dvector d(1, 2), x(1, 2);
  x = 0.0;
  int ii = 1;
  m.sd_scale(d, x, ii);
  EXPECT_DOUBLE_EQ(d(1), 5.0 * amplitude * half_pi);
}

}  // namespace
