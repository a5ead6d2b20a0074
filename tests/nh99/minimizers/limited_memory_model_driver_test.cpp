// The limited-memory minimiser's members that evaluate a model themselves,
// on a three-parameter quadratic model whose gradient and Hessian are known:
// one evaluation, the second derivative along a direction and its printed
// lines, and the exploratory driver reaching the minimum.
#include <gtest/gtest.h>

#include <quillet.hpp>

#include <sstream>
#include <string>

#include "fatal_expect.hpp"
#include "fmin_driver.hpp"
#include "../program/program_fixture.hpp"

namespace {

// f = 2 (v1 - 1)^2 + (v2 + 1)^2 + 3 (v3 - 0.5)^2 + v1 v2, Hessian
// (4 1 0; 1 2 0; 0 0 6), least at v = (10/7, -12/7, 0.5).
class quadratic_model : public function_minimizer {
 public:
  param_init_vector v;
  objective_function_value f;

  quadratic_model() : function_minimizer(200000L) {
    v.allocate(1, 3, "v");
    f.allocate("f");
  }
  void userfunction() override {
    f = 2.0 * square(v(1) - 1.0) + square(v(2) + 1.0) + 3.0 * square(v(3) - 0.5) + v(1) * v(2);
  }

  static double value_at(const dvector& x) {
    return 2 * (x(1) - 1) * (x(1) - 1) + (x(2) + 1) * (x(2) + 1) + 3 * (x(3) - 0.5) * (x(3) - 0.5) +
           x(1) * x(2);
  }
  static dvector gradient_at(const dvector& x) {
    dvector g(1, 3);
    g(1) = 4 * (x(1) - 1) + x(2);
    g(2) = 2 * (x(2) + 1) + x(1);
    g(3) = 6 * (x(3) - 0.5);
    return g;
  }
};

class LimitedMemoryModel : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    // As a model program's main leaves the engine, so that the parameters
    // keep their values through the reverse sweeps.
    gradient_structure::set_YES_DERIVATIVES();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  }
};

independent_variables at(double a, double b, double c) { return fmin_test::point({a, b, c}); }

}  // namespace

TEST_F(LimitedMemoryModel, EvaluationGivesValueAndGradient) {
  quadratic_model model;
  independent_variables x = at(0.3, -0.7, 2.0);
  dvector g(1, 3);
  double f = 0.0;
  do_evaluation(f, x, g, 3, &model);
  EXPECT_DOUBLE_EQ(f, quadratic_model::value_at(x));
  const dvector expected = quadratic_model::gradient_at(x);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(g(i), expected(i), 1e-12) << i;
}

// Along r = (1, 2, -1) the second derivative is r'Hr = 4 + 4 + 8 + 6 = 22;
// x is left 1e-5 r below where it was, and g is not touched.
TEST_F(LimitedMemoryModel, SecondDerivativeAlongADirection) {
  quadratic_model model;
  independent_variables x = at(0.3, -0.7, 2.0);
  dvector g(1, 3);
  g = 7.0;
  dvector r(1, 3);
  r(1) = 1.0, r(2) = 2.0, r(3) = -1.0;
  fmin_test::stdout_capture out;
  out.start();
  const double s = get_second_derivative(0.0, x, g, r, 3, &model);
  const std::string text = out.finish();
  EXPECT_NEAR(s, 22.0, 1e-6);
  const independent_variables below = at(0.3 - 1e-5, -0.7 - 2e-5, 2.0 + 1e-5);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(x(i), below(i), 1e-15) << i;
    EXPECT_EQ(g(i), 7.0);
  }
  std::ostringstream expected;
  expected << " f = " << quadratic_model::value_at(below) << "\n  second derivative =   r*(g1-g)/stepsize  = ";
  EXPECT_EQ(text.rfind(expected.str(), 0), 0u) << text;
}

// From the parameters' start values (0, 0, 0) to the minimum, each step
// reported; the model is left at the last point evaluated.
TEST_F(LimitedMemoryModel, ExploratoryDriverReachesTheMinimum) {
  quadratic_model model;
  fmmt1 m(3, 5);
  double f = 0.0;
  independent_variables unused(1, 3);
  dvector g(1, 3);
  fmin_test::stdout_capture out;
  out.start();
  m.fmin2(f, unused, g, &model);
  const std::string text = out.finish();
  EXPECT_EQ(text.rfind(" f = 3.75\n  norm(g) =  ", 0), 0u) << text;
  EXPECT_NE(text.find("  second derivative =   r*(g1-g)/stepsize  = "), std::string::npos);
  EXPECT_LT(m.ifn, m.maxfn);
  const double expected[] = {10.0 / 7.0, -12.0 / 7.0, 0.5};
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(model.v.elem_value(i), expected[i - 1], 1e-5) << i;
  dvector x(1, 3);
  for (int i = 1; i <= 3; ++i) x(i) = model.v.elem_value(i);
  const dvector gradient = quadratic_model::gradient_at(x);
  for (int i = 1; i <= 3; ++i) EXPECT_LE(std::fabs(gradient(i)), m.crit) << i;
}

TEST_F(LimitedMemoryModel, ExploratoryDriverRefusesAnotherVariableCount) {
  quadratic_model model;
  fmmt1 m(2, 5);
  double f = 0.0;
  independent_variables unused(1, 2);
  dvector g(1, 2);
  EXPECT_FATAL(m.fmin2(f, unused, g, &model), 1,
               "Error -- fmin2 of a minimizer made for 2 variables called with 3 active parameters\n");
}
