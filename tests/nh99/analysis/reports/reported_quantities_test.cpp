// The reported quantities and their registry: construction order in both
// tables, the counts and scalar offsets, the copy passes with their running
// indices (values after, standard deviations before each element), the
// marking of every element as a dependent variable in registration order, and
// the end of the process at the 151st quantity.
#include <cstdlib>
#include <memory>
#include <quillet.hpp>
#include <vector>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"

namespace {

// An empty registry and an engine for every test. Objects a test built stay
// behind in the tables after it ends, so the counts are cleared before and
// after.
class ReportedQuantities : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_registry();
    gs = std::make_unique<gradient_structure>();
  }
  void TearDown() override { clear_registry(); }
  static void clear_registry() {
    stddev_params::num_stddev_params = 0;
    stddev_params::num_stddev_number_params = 0;
  }

  std::unique_ptr<gradient_structure> gs;
};

using ReportedQuantitiesDeathTest = ReportedQuantities;

TEST_F(ReportedQuantities, ScalarsLearnTheirPositionAmongAllReportedElements) {
  param_stddev_number s1;
  param_stddev_vector v;
  param_stddev_number s2;
  param_stddev_matrix m;
  param_stddev_number s3;
  s1.allocate("s1");
  v.allocate(1, 3, "v");
  s2.allocate("s2");
  m.allocate(1, 2, 0, 1, "m");
  s3.allocate("s3");

  ASSERT_EQ(stddev_params::num_stddev_params, 5);
  ASSERT_EQ(stddev_params::num_stddev_number_params, 3);
  EXPECT_EQ(stddev_params::stddevptr[0], &s1);
  EXPECT_EQ(stddev_params::stddevptr[2], &s2);
  EXPECT_EQ(stddev_params::stddevptr[4], &s3);
  EXPECT_EQ(stddev_params::stddev_number_ptr[0], &s1);
  EXPECT_EQ(stddev_params::stddev_number_ptr[1], &s2);
  EXPECT_EQ(stddev_params::stddev_number_ptr[2], &s3);
  EXPECT_EQ(std::string(stddev_params::stddevptr[1]->label()), "v");
  EXPECT_EQ(std::string(stddev_params::stddevptr[3]->label()), "m");

  EXPECT_EQ(stddev_params::num_stddev_calc(), 10);
  EXPECT_EQ(stddev_params::num_stddev_number_calc(), 3);
  EXPECT_EQ(s1.getindex(), 0);
  stddev_params::get_stddev_number_offset();
  EXPECT_EQ(s1.index, 1);
  EXPECT_EQ(s2.index, 5);
  EXPECT_EQ(s3.index, 10);
  const ivector offsets = stddev_params::copy_all_number_offsets();
  ASSERT_EQ(offsets.indexmin(), 1);
  ASSERT_EQ(offsets.indexmax(), 3);
  EXPECT_EQ(offsets(1), 1);
  EXPECT_EQ(offsets(2), 5);
  EXPECT_EQ(offsets(3), 10);
}

// Values go out from ii = 1 and leave ii one past the last; standard
// deviations come back from ii = 0 and leave ii at the last. An empty vector
// takes no places either way.
TEST_F(ReportedQuantities, CopyPassesAdvanceTheirRunningIndex) {
  param_stddev_number s;
  param_stddev_vector v;
  param_stddev_vector empty;
  param_stddev_matrix m;
  s.allocate("s");
  v.allocate(1, 3, "v");
  empty.allocate(1, 0, "empty");
  m.allocate(1, 2, 0, 1, "m");
  s = 2.5;
  for (int i = 1; i <= 3; ++i) v.elem_value(i) = i;
  m.elem_value(1, 0) = 4.0, m.elem_value(1, 1) = 5.0, m.elem_value(2, 0) = 6.0, m.elem_value(2, 1) = 7.0;
  EXPECT_EQ(empty.size_count(), 0);

  dvector values(1, 8);
  values = -1.0;
  int ii = 1;
  stddev_params::copy_all_values(values, ii);
  EXPECT_EQ(ii, 9);
  const double expected[] = {2.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(values(i), expected[i - 1]) << i;

  dvector sds(1, 8);
  for (int i = 1; i <= 8; ++i) sds(i) = 10.0 + i;
  ii = 0;
  stddev_params::get_all_sd_values(sds, ii);
  EXPECT_EQ(ii, 8);
  EXPECT_EQ(s.sd, 11.0);
  EXPECT_EQ(v.sd(1), 12.0);
  EXPECT_EQ(v.sd(3), 14.0);
  EXPECT_EQ(m.sd(1, 0), 15.0);
  EXPECT_EQ(m.sd(1, 1), 16.0);
  EXPECT_EQ(m.sd(2, 0), 17.0);
  EXPECT_EQ(m.sd(2, 1), 18.0);

  dvector numbers(1, 1);
  ii = 1;
  stddev_params::copy_all_number_values(numbers, ii);
  EXPECT_EQ(ii, 2);
  EXPECT_EQ(numbers(1), 2.5);
}

TEST_F(ReportedQuantities, WithNoQuantitiesEveryPassDoesNothing) {
  EXPECT_EQ(stddev_params::num_stddev_calc(), 0);
  EXPECT_EQ(stddev_params::num_stddev_number_calc(), 0);
  stddev_params::get_stddev_number_offset();
  const ivector none = stddev_params::copy_all_number_offsets();
  EXPECT_TRUE(!none);
  dvector v(1, 1);
  v = 3.0;
  int ii = 1;
  stddev_params::copy_all_values(v, ii);
  stddev_params::copy_all_number_values(v, ii);
  EXPECT_EQ(ii, 1);
  ii = 0;
  stddev_params::get_all_sd_values(v, ii);
  EXPECT_EQ(ii, 0);
  EXPECT_EQ(v(1), 3.0);
}

// The dependent variables are numbered in registration order, element by
// element (matrices row by row); their Jacobian rows are the derivatives of
// the quantities' formulas.
TEST_F(ReportedQuantities, ElementsBecomeDependentVariablesInRegistrationOrder) {
  independent_variables start(1, 2);
  start(1) = 2.0;
  start(2) = 3.0;
  dvar_vector x(start);
  param_stddev_number q;
  param_stddev_vector w;
  param_stddev_vector empty;
  param_stddev_matrix m;
  w.allocate(1, 2, "w");
  empty.allocate(1, 0, "empty");
  m.allocate(1, 2, 1, 1, "m");
  q = x(1) * x(2);
  w(1) = x(1);
  w(2) = 3.0 * x(2);
  m(1, 1) = x(1) + x(2);
  m(2, 1) = x(1) * x(1);

  for (int k = 0; k < stddev_params::num_stddev_params; ++k) stddev_params::stddevptr[k]->set_dependent_variables();
  ASSERT_EQ(gradient_structure::DEPVARS_INFO->depvar_count, stddev_params::num_stddev_calc());
  ASSERT_EQ(stddev_params::num_stddev_calc(), 5);

  dmatrix jac(1, 5, 1, 2);
  gradient_structure::jacobcalc(2, jac);
  const double expected[5][2] = {{3.0, 2.0}, {1.0, 0.0}, {0.0, 3.0}, {1.0, 1.0}, {4.0, 0.0}};
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(jac(r, c), expected[r - 1][c - 1]) << r << "," << c;
  }
}

// The registry is full at 150: the next construction, scalar or not, ends
// the process itself with status 1, not through the exit hook.
TEST_F(ReportedQuantitiesDeathTest, The151stQuantityEndsTheProcess) {
  std::vector<std::unique_ptr<param_stddev_number>> numbers;
  for (int i = 0; i < 149; ++i) numbers.push_back(std::make_unique<param_stddev_number>());
  param_stddev_vector v;
  ASSERT_EQ(stddev_params::num_stddev_params, 150);
  ASSERT_EQ(stddev_params::num_stddev_number_params, 149);
  ad_exit = [](int) { std::_Exit(77); };
  EXPECT_FATAL({ param_stddev_number extra; }, 1, "This version of ZORVAN only supports 150\n");
  EXPECT_FATAL({ param_stddev_matrix extra; }, 1, "This version of ZORVAN only supports 150\n");
}

TEST(ObjectiveFunctionValue, PointerFollowsTheObjectiveConstructedLast) {
  gradient_structure gs;
  objective_function_value::pobjfun = nullptr;
  {
    objective_function_value first;
    EXPECT_EQ(objective_function_value::pobjfun, &first);
    {
      objective_function_value second;
      EXPECT_EQ(objective_function_value::pobjfun, &second);
      second = 4.0;
      EXPECT_EQ(value(*objective_function_value::pobjfun), 4.0);
    }
    // The pointer never outlives the object it names.
    EXPECT_EQ(objective_function_value::pobjfun, nullptr);
  }
  objective_function_value kept;
  {
    // Destroying an objective that pobjfun does not name leaves it alone.
    objective_function_value other;
    objective_function_value::pobjfun = &kept;
  }
  EXPECT_EQ(objective_function_value::pobjfun, &kept);
}

// What the minimisers read through the pointer is the recorded value of the
// model's accumulation, with the derivative of the formula.
TEST(ObjectiveFunctionValue, AssignmentsAreRecorded) {
  gradient_structure gs;
  const recorded_function model = [](const dvar_vector& x) {
    objective_function_value f;
    f = 0.0;
    *objective_function_value::pobjfun = x(1) * x(2);
    f += x(1) * x(1);
    f = f + 1.0;
    return dvariable(f);
  };
  const dvector at = make_point(1, {1.5, -2.0});
  expect_gradient_agrees("objective", model, at, {2.0 * 1.5 + (-2.0), 1.5});
  EXPECT_DOUBLE_EQ(unrecorded_value(model, at), 1.5 * -2.0 + 1.5 * 1.5 + 1.0);
}

}  // namespace
