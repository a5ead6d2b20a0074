// The normal distribution family beyond Phi itself: the right tail, the
// bounded form, the inverse with and without its Newton step, and the
// variable forms, whose values must equal the constant forms' and whose
// recorded slopes must agree with central differences and with each other.
#include <fvar.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "gradient_check.hpp"

namespace {

using V = const dvar_vector&;

prevariable first(V v) { return v(v.indexmin()); }

std::string shown(double p) {
  std::ostringstream s;
  s << p;
  return s.str();
}

// Quantiles of the exact standard normal distribution.
struct Quantile {
  double p;
  double z;
};
const Quantile quantiles[] = {
    {1e-6, -4.753424308822899}, {0.001, -3.090232306167813}, {0.025, -1.959963984540054},
    {0.1, -1.2815515655446004}, {0.3, -0.5244005127080407}, {0.7, 0.5244005127080407},
    {0.9, 1.2815515655446004},  {0.975, 1.959963984540054}, {0.999, 3.090232306167813},
};

}  // namespace

TEST(NormalTailRight, MatchesTheExactTailWhereOneMinusPhiHasNoDigitsLeft) {
  for (double x : {5.0, 8.0, 10.0, 20.0}) {
    const double exact = 0.5 * std::erfc(x / std::sqrt(2.0));
    EXPECT_NEAR(normal_tail_right(x), exact, 1e-6 * exact) << x;
  }
  EXPECT_EQ(1.0 - cumd_norm(10.0), 0.0);
}

TEST(BoundedCumdNorm, MapsTheLineOntoAnIntervalOfWidthBAroundOneHalf) {
  for (double x : {-2.0, 0.0, 0.7}) {
    EXPECT_NEAR(bounded_cumd_norm(x, 1.0), cumd_norm(x), 1e-16) << x;
    EXPECT_DOUBLE_EQ(bounded_cumd_norm(x, 0.8), (cumd_norm(x) - 0.5) * 0.8 + 0.5) << x;
  }
  EXPECT_DOUBLE_EQ(bounded_cumd_norm(40.0, 0.8), 0.9);
  EXPECT_DOUBLE_EQ(bounded_cumd_norm(-40.0, 0.8), 0.1);
}

TEST(InvCumdNorm, InnerApproximationIsWithinItsErrorBoundAndZeroAtOneHalf) {
  for (const Quantile& q : quantiles) EXPECT_NEAR(inv_cumd_norm_inner(q.p), q.z, 4.5e-4) << q.p;
  EXPECT_EQ(inv_cumd_norm_inner(0.5), 0.0);
  EXPECT_EQ(inv_cumd_norm_inner(0.2), -inv_cumd_norm_inner(0.8));
}

TEST(InvCumdNorm, NewtonStepInvertsCumdNorm) {
  for (const Quantile& q : quantiles) {
    const double z = inv_cumd_norm(q.p);
    // The step inverts the approximate Phi, so the exact quantile is reached
    // only to about Phi's own accuracy over the density there.
    const double density = std::exp(-0.5 * q.z * q.z) / std::sqrt(2 * M_PI);
    EXPECT_NEAR(z, q.z, 1e-7 / density) << q.p;
    EXPECT_NEAR(cumd_norm(z), q.p, 2e-8) << q.p;
  }
}

TEST(InvCumdNorm, IllegalProbabilityIsReportedAndTheStepStartsFromZero) {
  for (double p : {0.0, 1.0, -0.5, 1.5}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(inv_cumd_norm_inner(p), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Illegal argument to inv_cumd_norm = " + shown(p) + "\n");
  }
  testing::internal::CaptureStderr();
  EXPECT_NEAR(inv_cumd_norm(0.0), -1.2533141363, 1e-10);
  EXPECT_NEAR(inv_cumd_norm(1.0), 1.2533141337, 1e-10);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Illegal argument to inv_cumd_norm = 0\nIllegal argument to inv_cumd_norm = 1\n");
}

TEST(Sigmoid, IsArcTangentOverTwoPointEight) {
  EXPECT_EQ(sigmoid(0.0), 0.0);
  EXPECT_DOUBLE_EQ(sigmoid(1.0), 0.25 * M_PI / 2.8);
  EXPECT_NEAR(sigmoid(1e300), 0.5609986, 1e-7);
}

TEST(CumdNormVariable, ValueIsTheConstantFormsAndSlopeThatOfTheApproximation) {
  gradient_structure engine;
  for (double x : {-35.0, -30.0, -2.5, -0.3, 0.0, 0.4, 3.0, 30.0, 35.0}) {
    dvariable v = x;
    EXPECT_EQ(value(cumd_norm(v)), cumd_norm(x)) << x;
    EXPECT_EQ(value(bounded_cumd_norm(v, 0.6)), bounded_cumd_norm(x, 0.6)) << x;
  }
  const recorded_function phi = [](V v) { return cumd_norm(first(v)); };
  // At 0 the slope of 26.2.17 is 0.3989448431, not the density 0.3989422804.
  // (Differences cannot check it there: the two branches meet at 0 with a
  // step of 1.05e-9.)
  EXPECT_NEAR(recorded_gradient(phi, make_point(1, {0.0}))(1), 0.3989448431, 1e-10);
  for (int lb : {0, 4}) {
    for (double x : {-3.2, -0.8, -1e-3, 1e-3, 0.6, 2.7}) {
      expect_gradient_agrees("cumd_norm", phi, make_point(lb, {x}));
      expect_gradient_agrees("bounded_cumd_norm",
                             [](V v) { return bounded_cumd_norm(first(v), 0.6); },
                             make_point(lb, {x}));
    }
  }
  // Where the value is clamped to the limit its slope is 0.
  EXPECT_EQ(recorded_gradient(phi, make_point(1, {31.0}))(1), 0.0);
  EXPECT_EQ(recorded_gradient(phi, make_point(1, {-31.0}))(1), 0.0);
}

TEST(CumdNormVariable, OneEntryFormAndTapedFormAgree) {
  gradient_structure engine;
  const recorded_function analytic = [](V v) { return cumd_norm(first(v)); };
  const recorded_function taped = [](V v) { return old_cumd_norm(first(v)); };
  for (double x : {-4.0, -1.1, -0.2, 0.0, 0.3, 1.7, 5.0}) {
    dvariable v = x;
    EXPECT_EQ(value(old_cumd_norm(v)), cumd_norm(x)) << x;
    const dvector point = make_point(1, {x});
    const double slope = recorded_gradient(analytic, point)(1);
    EXPECT_NEAR(recorded_gradient(taped, point)(1), slope, 1e-12 * std::fabs(slope)) << x;
    if (x != 0.0) expect_gradient_agrees("old_cumd_norm", taped, point);
  }
}

TEST(InvCumdNormVariable, InnerRecordsTheSlopeOfTheApproximation) {
  gradient_structure engine;
  const recorded_function inner = [](V v) { return inv_cumd_norm_inner(first(v)); };
  for (int lb : {1, 3}) {
    // (Not at 0.5, where the two branches meet with a step.)
    for (double p : {0.02, 0.2, 0.64, 0.97}) {
      expect_gradient_agrees("inv_cumd_norm_inner", inner, make_point(lb, {p}));
    }
  }
  for (double p : {0.003, 0.2, 0.64, 0.97}) {
    dvariable v = p;
    EXPECT_EQ(value(inv_cumd_norm_inner(v)), inv_cumd_norm_inner(p)) << p;
  }
  // The variable form takes 0.5 into the lower-tail formula, which is not
  // exactly 0 there; it continues the constant form from below.
  dvariable half = 0.5;
  const double at_half = value(inv_cumd_norm_inner(half));
  EXPECT_NE(at_half, 0.0);
  EXPECT_NEAR(at_half, inv_cumd_norm_inner(std::nextafter(0.5, 0.0)), 1e-15);
}

TEST(InvCumdNormVariable, InnerOutsideTheUnitIntervalIsASilentConstantZero) {
  gradient_structure engine;
  const recorded_function inner = [](V v) { return inv_cumd_norm_inner(first(v)); };
  for (double p : {0.0, 1.0, -0.2, 1.3}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(unrecorded_value(inner, make_point(1, {p})), 0.0) << p;
    EXPECT_EQ(recorded_gradient(inner, make_point(1, {p}))(1), 0.0) << p;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << p;
  }
}

TEST(InvCumdNormVariable, NewtonStepIsRecordedWithItsOwnDerivative) {
  gradient_structure engine;
  const recorded_function inverse = [](V v) { return inv_cumd_norm(first(v)); };
  for (int lb : {1, -2}) {
    for (double p : {0.02, 0.2, 0.55, 0.9, 0.98}) {
      const dvector point = make_point(lb, {p});
      EXPECT_DOUBLE_EQ(unrecorded_value(inverse, point), inv_cumd_norm(p)) << p;
      // The refined inverse's slope is close to 1/phi(z), which the inner
      // approximation alone misses by far more.
      const double z = inv_cumd_norm(p);
      const double reciprocal_density = std::sqrt(2 * M_PI) * std::exp(0.5 * z * z);
      const double slope = recorded_gradient(inverse, point)(lb);
      EXPECT_NEAR(slope, reciprocal_density, 1e-3 * reciprocal_density) << p;
      expect_gradient_agrees("inv_cumd_norm", inverse, point);
    }
  }
}

TEST(InvCumdNormVariable, NoNewtonStepAtOrBelowTenToTheMinusThirty) {
  gradient_structure engine;
  for (double p : {1e-30, 1e-31}) {
    dvariable v = p;
    EXPECT_EQ(value(inv_cumd_norm(v)), inv_cumd_norm_inner(p)) << p;
  }
  dvariable v = 1e-29;
  EXPECT_NE(value(inv_cumd_norm(v)), inv_cumd_norm_inner(1e-29));
}

TEST(InvCumdNormVariable, VectorFormIsElementwise) {
  gradient_structure engine;
  for (int lb : {0, 5}) {
    const dvector p = make_point(lb, {0.05, 0.45, 0.8});
    dvar_vector v(p);
    dvar_vector z = inv_cumd_norm(v);
    ASSERT_EQ(z.indexmin(), lb);
    ASSERT_EQ(z.indexmax(), lb + 2);
    for (int i = lb; i <= lb + 2; ++i) EXPECT_EQ(value(z(i)), value(inv_cumd_norm(v(i)))) << i;
    const recorded_function weighted = [](V x) {
      dvar_vector z = inv_cumd_norm(x);
      const int lb = x.indexmin();
      return dvariable(z(lb) + 2.0 * z(lb + 1) + 3.0 * z(lb + 2));
    };
    expect_gradient_agrees("inv_cumd_norm(dvar_vector)", weighted, p);
  }
}
