// The registry of profiled quantities and the read-off of confidence limits
// from a tabulated profile density: registration order and the full table,
// the step settings and their refusals, and the interval searches on small
// densities worked out by hand.
#include "analysis/profiles/likeprof_params.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// A quantity on the bare base, which does not register.
class quantity : public likeprof_params {
 public:
  const char* label() override { return "q"; }
  dvariable variable() override { return dvariable(value); }
  double& get_sigma() override { return sigma; }
  double get_value() override { return value; }
  double sigma = 0.0;
  double value = 1.0;
};

// One that registers itself, as param_likeprof_number does.
class profiled_quantity : public quantity {
 public:
  profiled_quantity() { add_to_list(); }
};

class LikeprofRegistry : public testing::Test {
 protected:
  void SetUp() override { forget_all(); }
  void TearDown() override { forget_all(); }
  static void forget_all() {
    likeprof_params::num_likeprof_params = 0;
    stddev_params::num_stddev_params = 0;
    stddev_params::num_stddev_number_params = 0;
  }
};

// The unnormalised triangle 1 2 3 4 5 4 3 2 1 on x = 1..9.
struct triangle_density {
  dmatrix m{1, 1, 1, 9};
  dvector x{1, 9};
  triangle_density() {
    const double y[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
    for (int i = 1; i <= 9; ++i) {
      m(1, i) = y[i - 1];
      x(i) = i;
    }
  }
};

dvector limits(double fill) {
  dvector v(1, 2);
  v = fill;
  return v;
}

dvector levels(std::vector<double> values) {
  dvector v(1, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v(static_cast<int>(i) + 1) = values[i];
  return v;
}

}  // namespace

TEST_F(LikeprofRegistry, DefaultsAndRegistrationInConstructionOrder) {
  quantity unregistered;
  EXPECT_EQ(likeprof_params::num_likeprof_params, 0);
  EXPECT_EQ(unregistered.get_stepsize(), 0.5);
  EXPECT_EQ(unregistered.get_stepnumber(), 8);
  profiled_quantity a, b, c;
  EXPECT_EQ(likeprof_params::num_likeprof_params, 3);
  EXPECT_EQ(likeprof_params::likeprofptr[0], &a);
  EXPECT_EQ(likeprof_params::likeprofptr[1], &b);
  EXPECT_EQ(likeprof_params::likeprofptr[2], &c);
  EXPECT_EQ(likeprof_params::likeprofptr[1]->get_value(), 1.0);
}

TEST_F(LikeprofRegistry, ProfiledNumberIsAReportedQuantityAndAProfileEntry) {
  gradient_structure engine;
  param_stddev_number reported;
  param_likeprof_number q;
  q.allocate("biomass");
  ASSERT_EQ(stddev_params::num_stddev_params, 2);
  ASSERT_EQ(likeprof_params::num_likeprof_params, 1);
  EXPECT_EQ(stddev_params::stddevptr[1], static_cast<stddev_params*>(&q));
  likeprof_params* entry = likeprof_params::likeprofptr[0];
  EXPECT_EQ(entry, static_cast<likeprof_params*>(&q));
  EXPECT_EQ(stddev_params::stddevptr[1]->size_count(), 1);
  EXPECT_EQ(entry->get_stepsize(), 0.5);
  EXPECT_EQ(entry->get_stepnumber(), 8);
  EXPECT_EQ(entry->get_sigma(), 0.0);
  EXPECT_STREQ(entry->label(), "biomass");
  EXPECT_STREQ(stddev_params::stddevptr[1]->label(), "biomass");
  q = 2.5;
  EXPECT_EQ(entry->get_value(), 2.5);
  entry->get_sigma() = 0.3;
  EXPECT_EQ(q.sigma, 0.3);
}

// variable() is a recorded copy: the profile's penalty on it reaches the
// parameters the quantity was computed from.
TEST_F(LikeprofRegistry, ProfiledVariableCarriesTheQuantitysDerivatives) {
  gradient_structure engine;
  param_likeprof_number q;
  const recorded_function through_profile = [&q](const dvar_vector& x) {
    q = x(1) * x(2) + 3.0 * x(1);
    dvariable p = likeprof_params::likeprofptr[0]->variable();
    return dvariable(p * p);
  };
  // d(q^2) = 2q (x2 + 3, x1)
  const double x1 = 1.5, x2 = -0.5, value = x1 * x2 + 3.0 * x1;
  expect_gradient_agrees("profiled variable", through_profile, make_point(1, {x1, x2}),
                         {2 * value * (x2 + 3.0), 2 * value * x1}, 1e-12);
}

TEST_F(LikeprofRegistry, StepSettingsRefuseNonPositiveValues) {
  profiled_quantity q;
  testing::internal::CaptureStderr();
  q.set_stepsize(0.0);
  q.set_stepnumber(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in likeprof_params::set_stepsize(double x) stepsize must be >0\n"
            "Error in likeprof_params::set_stepnumber(int n) stepnumber must be >0\n");
  EXPECT_EQ(q.get_stepsize(), 0.5);
  EXPECT_EQ(q.get_stepnumber(), 8);
  q.set_stepsize(0.25);
  q.set_stepnumber(1);
  EXPECT_EQ(q.get_stepsize(), 0.25);
  EXPECT_EQ(q.get_stepnumber(), 1);
}

TEST_F(LikeprofRegistry, FiftyFirstQuantityEndsTheRun) {
  std::vector<profiled_quantity> table(likeprof_params::max_num_likeprof_params);
  EXPECT_EQ(likeprof_params::num_likeprof_params, 50);
  EXPECT_EQ(likeprof_params::likeprofptr[49], &table[49]);
  EXPECT_FATAL(profiled_quantity extra, 1,
               "Error in likeprof_params::add_to_list() -- this version supports at most 50 "
               "likelihood profile parameters\n");
}

// Cell masses are y(i)/24 (the integral over cells 2..9). From the mode the
// search takes cell 5 (right, 5 > 4), cell 4 (left, tie 4 = 4), then 3/24 of
// the 4/24 in cell 6 to reach 12/24.
TEST(LikeprofIntervals, MinimumWidthIntervalGrowsFromTheModeTiesToTheLeft) {
  triangle_density d;
  dvector lower = limits(-1), upper = limits(-1);
  testing::internal::CaptureStdout();
  get_confidence_interval(lower, upper, d.m, d.x, levels({0.5, 0.99}), 1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "24\n");
  EXPECT_EQ(lower(1), 3.0);
  EXPECT_EQ(upper(1), 6.75);
  EXPECT_EQ(lower(2), -1.0);  // only element n is written
}

// A level the row cannot hold gives the whole row, also when the mode sits
// at an end (the search then runs out on one side first).
TEST(LikeprofIntervals, UnreachableLevelGivesTheWholeRow) {
  triangle_density d;
  dvector lower = limits(0), upper = limits(0);
  testing::internal::CaptureStdout();
  get_confidence_interval(lower, upper, d.m, d.x, levels({1.5}), 1, 1);
  dmatrix rising(1, 1, 1, 5), falling(1, 1, 1, 5);
  for (int i = 1; i <= 5; ++i) {
    rising(1, i) = i;
    falling(1, i) = 6 - i;
  }
  dvector x(1, 5);
  x.fill_seqadd(0.0, 0.5);
  get_confidence_interval(lower, upper, rising, x, levels({0.0, 1.5}), 2, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(lower(1), 1.0);
  EXPECT_EQ(upper(1), 9.0);
  EXPECT_EQ(lower(2), 0.0);
  EXPECT_EQ(upper(2), 2.0);
  dvector l2 = limits(7), u2 = limits(7);
  testing::internal::CaptureStdout();
  get_confidence_interval(l2, u2, falling, x, levels({1.5}), 1, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(l2(1), 0.0);
  EXPECT_EQ(u2(1), 2.0);
}

TEST(LikeprofIntervals, SingleElementRowIsItsOwnInterval) {
  dmatrix m(1, 1, 3, 3);
  m(1, 3) = 2.0;
  dvector x(3, 3);
  x(3) = 4.5;
  dvector lower = limits(0), upper = limits(0);
  testing::internal::CaptureStdout();
  get_confidence_interval(lower, upper, m, x, levels({0.9}), 1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n");
  EXPECT_EQ(lower(1), 4.5);
  EXPECT_EQ(upper(1), 4.5);
}

// Masses over cells 3..9 sum to 22; each tail holds 0.1 = 2.2/22. From the
// left the first cell (3/22) suffices; from the right y(8) = 2 falls short
// and 0.2 of y(7) = 3 completes it.
TEST(LikeprofIntervals, OneSidedBoundsCutEachTail) {
  triangle_density d;
  dvector lower = limits(-1), upper = limits(-1);
  get_onesided_intervals(lower, upper, d.m, d.x, levels({0.9}), 1, 1);
  EXPECT_DOUBLE_EQ(lower(1), 3.0 + 2.2 / 3.0);
  EXPECT_DOUBLE_EQ(upper(1), 7.0 + 0.2 / 3.0);
}

TEST(LikeprofIntervals, OneSidedBoundNotReachedIsNotWritten) {
  triangle_density d;
  dvector lower = limits(-1), upper = limits(-1);
  get_onesided_intervals(lower, upper, d.m, d.x, levels({-1.0}), 1, 1);
  EXPECT_EQ(lower(1), -1.0);
  EXPECT_EQ(upper(1), -1.0);
}
