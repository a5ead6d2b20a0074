// Bounded matrices, 3-d arrays and zero-sum deviation vectors as estimated
// parameters: their start values, the flat-vector round trip and gradient
// through the registry, the mean removal and penalty of deviation vectors,
// the projection of their covariance block, and refused bounds.
#include <memory>
#include <new>
#include <quillet.hpp>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "../program/program_fixture.hpp"

namespace {

// Each test starts from an empty registry at its starting settings, in a
// directory of its own, with an engine and no initial-value file open.
class BoundedMatrixParams : public program_test::in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    // The registry lives in static members that outlast a test, so it is emptied before the test
    // body can allocate anything. Left-over entries would shift the flat-vector places that the
    // tests count from 1.
    program_test::reset_model_registries();
    gs = std::make_unique<gradient_structure>();
  }
  void TearDown() override {
    // The parameters were locals of the test body and are gone by now, while the registry still
    // holds their addresses. A zero count keeps later walks from following them. The phase is put
    // back because one test leaves mc_phase at 1.
    initial_params::num_initial_params = 0;
    initial_params::mc_phase = 0;
    in_fresh_directory::TearDown();
  }

  std::unique_ptr<gradient_structure> gs;
};

using BoundedMatrixParamsDeathTest = BoundedMatrixParams;

TEST_F(BoundedMatrixParams, BoundedMatrixStartsAtTheMidpointOrAnInsideInitialValue) {
  param_init_bounded_matrix mid;
  mid.allocate(1, 2, 1, 3, 0.0, 1.0, "mid");
  param_init_bounded_matrix inside;
  inside.set_initial_value(0.2);
  inside.allocate(1, 2, 1, 3, 0.0, 1.0, "inside");
  param_init_bounded_matrix on_bound;
  on_bound.set_initial_value(1.0);
  on_bound.allocate(1, 2, 1, 3, 0.0, 1.0, "on_bound");
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_DOUBLE_EQ(value(mid(i, j)), 0.5);
      EXPECT_DOUBLE_EQ(value(inside(i, j)), 0.2);
      EXPECT_DOUBLE_EQ(value(on_bound(i, j)), 0.5);
    }
  }
  EXPECT_DOUBLE_EQ(on_bound.get_initial_value(), 0.5);
  EXPECT_EQ(initial_params::nvarcalc(), 18);
}

TEST_F(BoundedMatrixParams, EmptyBoundedMatrixIsNeverEstimated) {
  param_init_bounded_matrix m;
  // Rows 2 to 1 make the matrix empty, and allocation then forces the start phase to -1 so that no
  // phase can switch it on.
  m.allocate(2, 1, 1, 3, 0.0, 1.0, "m");
  EXPECT_EQ(m.get_phase_start(), -1);
  initial_params::current_phase = 5;
  EXPECT_EQ(initial_params::nvarcalc(), 0);
  dvar_vector x(1, 0);
  int ii = 1;
  dvariable pen = 0.0;
  // The flat vector has no elements, so a transfer that read even one entry would go out of range.
  // The index must come back as it went in.
  m.set_value(x, ii, pen);
  EXPECT_EQ(ii, 1);
}

// A bounded matrix (plain and scaled) and a 3-d array registered together.
struct matrix_model {
  // Members are registered in the order allocate() calls them, which fixes the flat layout: b
  // takes places 1 to 4, s takes 5 and 6, and d takes 7 to 10. The tests index the flat vector by
  // these places.
  param_init_bounded_matrix b;
  param_init_bounded_matrix s;
  param_init_d3array d;

  void allocate() {
    // Columns run from 0 to 1 here, so the transfers have to follow the matrix's own index range
    // rather than assume a start at 1.
    b.allocate(1, 2, 0, 1, -1.0, 3.0, "b");
    s.allocate(1, 1, 1, 2, 0.0, 10.0, "s");
    s.set_scalefactor(4.0);
    d.allocate(1, 2, 1, 1, 1, 2, "d");
    // The 3-d array ignores its scale factor.
    d.set_scalefactor(7.0);
  }
  // With base 0 this gives b = 0.5, 1, 1.5, 2, then s = 2, 7, then d = 3, 4, 5, 6. A base must
  // keep b inside -1 to 3 and s inside 0 to 10, or the inverse bound map has no matching flat
  // value; 0 and 0.3 both do.
  void set_values(double base) {
    double v = base;
    for (int i = 1; i <= 2; ++i)
      for (int j = 0; j <= 1; ++j) value(b(i, j)) = v += 0.5;
    value(s(1, 1)) = 2.0 + base, value(s(1, 2)) = 7.0 - base;
    for (int k = 1; k <= 2; ++k)
      for (int j = 1; j <= 2; ++j) value(d(k, 1, j)) = v += 1.0;
  }
  // The values come out in flat-vector order, so out[k] belongs to flat place k + 1. For example,
  // expected[6] is d(1,1,1), which sits at x(7).
  std::vector<double> values() const {
    std::vector<double> out;
    for (int i = 1; i <= 2; ++i)
      for (int j = 0; j <= 1; ++j) out.push_back(value(b(i, j)));
    out.push_back(value(s(1, 1)));
    out.push_back(value(s(1, 2)));
    for (int k = 1; k <= 2; ++k)
      for (int j = 1; j <= 2; ++j) out.push_back(value(d(k, 1, j)));
    return out;
  }
};

TEST_F(BoundedMatrixParams, XinitThenResetRestoresBoundedMatrixAndArray) {
  matrix_model model;
  model.allocate();
  model.set_values(0.0);
  const std::vector<double> expected = model.values();
  const int n = initial_params::nvarcalc();
  ASSERT_EQ(n, 4 + 2 + 4);
  dvector x(1, n);
  initial_params::xinit(x);
  // The flat entry of a bounded element is its inverse-mapped value, and a scale factor multiplies
  // that mapped value, not the element itself. This is why s(1,1) = 2 appears as 4 times
  // boundpin(2, 0, 10).
  EXPECT_NEAR(x(1), boundpin(0.5, -1.0, 3.0), 1e-15);
  EXPECT_NEAR(x(5), 4.0 * boundpin(2.0, 0.0, 10.0), 1e-14);
  // Unscaled values of the 3-d array.
  EXPECT_DOUBLE_EQ(x(7), expected[6]);
  EXPECT_DOUBLE_EQ(x(10), expected[9]);

  // The model is moved away from the expected values first, so a reset that wrote nothing would
  // fail the comparison below.
  model.set_values(0.3);
  dvar_vector xv(x);
  initial_params::reset(xv);
  const std::vector<double> got = model.values();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << "entry " << i;
}

TEST_F(BoundedMatrixParams, GradientThroughBoundedMatrixAndArrayMatchesDifferences) {
  matrix_model model;
  model.allocate();
  model.set_values(0.0);
  dvector x(1, initial_params::nvarcalc());
  initial_params::xinit(x);
  auto f = [&](const dvar_vector& y) {
    dvariable pen = initial_params::reset(y);
    // All ten elements take part in the objective, so a gradient entry that is lost or lands in
    // the wrong place changes the comparison.
    dvariable obj = model.b(1, 0) * model.b(2, 1) + model.b(1, 1) * model.s(1, 2) - model.s(1, 1) * model.b(2, 0) +
                    model.d(1, 1, 1) * model.d(2, 1, 2) + model.d(1, 1, 2) * model.b(1, 0) - model.d(2, 1, 1);
    // The penalty is weighted up so that its own derivative shows in the check.
    dvariable total = obj + 1e4 * pen;
    return total;
  };
  expect_gradient_agrees("bounded matrix and 3-d array", f, x, {}, 1e-6);
}

// Four elements are scaled in vectors of five, and the entry left over keeps its 9.0 to show that
// no pass writes beyond its own stretch. Starting curv_scale at place 2 shows that writing follows
// the running index: places 2 to 5 become 0 and the index ends at 6.
TEST_F(BoundedMatrixParams, ArrayScalesOnePerElementForDeviationsAndZeroForCurvature) {
  param_init_d3array d;
  d.allocate(1, 2, 1, 2, 1, 1, "d");
  dvector v(1, 5);
  v = 9.0;
  dvector x(1, 5);
  int ii = 1;
  d.sd_scale(v, x, ii);
  EXPECT_EQ(ii, 5);
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(v(i), 1.0);
  EXPECT_DOUBLE_EQ(v(5), 9.0);
  ii = 1;
  d.hess_scale(v, x, ii);
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(v(i), 0.0);
  v = 9.0;
  ii = 2;
  d.curv_scale(v, x, ii);
  EXPECT_EQ(ii, 6);
  EXPECT_DOUBLE_EQ(v(1), 9.0);
  for (int i = 2; i <= 5; ++i) EXPECT_DOUBLE_EQ(v(i), 0.0);
}

TEST_F(BoundedMatrixParams, DeviationVectorLosesItsMeanAndPaysForIt) {
  param_init_bounded_dev_vector dev;
  dev.allocate(1, 3, -10.0, 10.0, "dev");
  // This vector has the same bounds and reads the same flat entries, so it supplies the values and
  // the penalty as they are before the mean is dealt with.
  param_init_bounded_vector plain;
  plain.allocate(1, 3, -10.0, 10.0, "plain");
  dvector y(1, 3);
  // The flat entries are the inverse images of 1, 2 and 3, so outside the sampling phase the
  // mapped values have mean 2 and the extra penalty is 10000 * 4 = 40000.
  for (int i = 1; i <= 3; ++i) y(i) = boundpin(static_cast<double>(i), -10.0, 10.0);
  dvar_vector x(y);

  for (int mc = 0; mc <= 1; ++mc) {
    initial_params::mc_phase = mc;
    dvariable pen_dev = 0.0;
    dvariable pen_plain = 0.0;
    int ii = 1;
    dev.set_value(x, ii, pen_dev);
    EXPECT_EQ(ii, 4);
    ii = 1;
    plain.set_value(x, ii, pen_plain);
    // The bounded vector's penalties plus 10000 m^2 for the mean m = 2; in
    // the sampling phase the values are the arctangent map's, whose mean
    // differs, so the penalty is recomputed from them.
    double sum = 0.0;
    for (int i = 1; i <= 3; ++i) sum += plain.elem_value(i);
    const double m = sum / 3.0;
    EXPECT_NEAR(value(pen_dev) - value(pen_plain), 10000.0 * m * m, 1e-6) << "mc_phase " << mc;
    for (int i = 1; i <= 3; ++i) {
      // In the sampling phase the mean is charged for but not subtracted, so the elements equal
      // those of the plain vector. Otherwise 1, 2, 3 become -1, 0, 1.
      const double expected = mc ? plain.elem_value(i) : plain.elem_value(i) - m;
      EXPECT_NEAR(dev.elem_value(i), expected, 1e-12) << "mc_phase " << mc << " element " << i;
    }
    if (!mc) {
      EXPECT_NEAR(m, 2.0, 1e-12);
      EXPECT_NEAR(value(pen_dev) - value(pen_plain), 40000.0, 1e-6);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(dev.elem_value(i), i - 2.0, 1e-12);
    }
  }
}

// Registration order gives a place 1, dev places 2 to 4, bm places 5 and 6, and d place 7. On an
// identity block of size three, removing the mean leaves 1 - 1/3 = 2/3 on the diagonal and -1/3
// elsewhere. Rows and columns that belong to other objects must not change.
TEST_F(BoundedMatrixParams, DevCorrectionProjectsOnlyTheDeviationBlock) {
  param_init_number a;
  a.allocate("a");
  param_init_bounded_dev_vector dev;
  dev.allocate(1, 3, -10.0, 10.0, "dev");
  param_init_bounded_matrix bm;
  bm.allocate(1, 1, 1, 2, 0.0, 1.0, "bm");
  param_init_d3array d;
  d.allocate(1, 1, 1, 1, 1, 1, "d");

  dmatrix M(1, 7, 1, 7);
  M = 0.0;
  for (int i = 1; i <= 7; ++i) M(i, i) = 1.0;
  M(1, 2) = 5.0;  // outside the block: kept
  // The pass reports the places it stepped over.
  EXPECT_EQ(initial_params::correct_for_dev_objects(M), 7);
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) {
      double expected = (i == j) ? 1.0 : 0.0;
      if (i >= 2 && i <= 4 && j >= 2 && j <= 4) expected = (i == j) ? 2.0 / 3.0 : -1.0 / 3.0;
      if (i == 1 && j == 2) expected = 5.0;
      EXPECT_NEAR(M(i, j), expected, 1e-15) << i << "," << j;
    }
  }
  // Every object steps over its own places.
  int ii = 1;
  a.dev_correction(M, ii);
  EXPECT_EQ(ii, 2);
  dev.dev_correction(M, ii);
  EXPECT_EQ(ii, 5);
  bm.dev_correction(M, ii);
  EXPECT_EQ(ii, 7);
  d.dev_correction(M, ii);
  EXPECT_EQ(ii, 8);
  // Already projected: unchanged.
  ii = 2;
  dev.dev_correction(M, ii);
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j) EXPECT_NEAR(M(i, j), (i == j) ? 2.0 / 3.0 : -1.0 / 3.0, 1e-15);
}

// Direct assignment stores the numbers as given: neither the mean removal nor the bounds of -1 and
// 1 are applied. Both belong to the step that sets the object from the flat vector.
TEST_F(BoundedMatrixParams, DeviationVectorAssignsWithoutRemovingTheMean) {
  param_init_bounded_dev_vector dev;
  dev.allocate(1, 3, -1.0, 1.0, "dev");
  dvector v(1, 3);
  v(1) = 4.0, v(2) = 5.0, v(3) = 6.0;
  dev = v;
  for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(dev.elem_value(i), 3.0 + i);
  dev = 2.5;
  for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(dev.elem_value(i), 2.5);
}

// Equal bounds are refused as well as reversed ones, since a zero width leaves nothing to map
// onto. The second case goes through the overload that also takes a phase, which must make the
// same test.
TEST_F(BoundedMatrixParamsDeathTest, BoundedMatrixRefusesBoundsThatLeaveNoRange) {
  EXPECT_FATAL(
      {
        param_init_bounded_matrix m;
        m.allocate(1, 2, 1, 2, 1.0, 1.0, "m");
      },
      1, "Error allocating bounded parameter m\n minb = 1 maxb = 1; the lower bound must be less than the upper bound\n");
  EXPECT_FATAL(
      {
        param_init_bounded_matrix m;
        m.allocate(1, 2, 1, 2, 2.0, 1.0, 3, "m");
      },
      1, "Error allocating bounded parameter m\n minb = 2 maxb = 1; the lower bound must be less than the upper bound\n");
}

TEST_F(BoundedMatrixParamsDeathTest, ArrayHasNoJacobian) {
  param_init_d3array d;
  d.allocate(1, 1, 1, 1, 1, 1, "d");
  dvector y(1, 1), g(1, 1);
  int ii = 1;
  EXPECT_FATAL(d.get_jacobian(y, g, ii), 1,
               " Error -- void param_init_number::add_value(BOR_CONST dvector& ndev,BOR_CONST int& ii) has not yet "
               "been defined");
}

}  // namespace
