// Values that are not finite reaching the minimisers: a start point with one
// ends the run with a message; trial points with one are failed trials the
// quasi-Newton search backs off from and the simplex never keeps; a NaN
// criterion never counts as converged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fatal_expect.hpp"
#include "fmin_driver.hpp"
#include "minimizers/evaluation_check.hpp"
#include "minimizers/simplex.hpp"
#include "parameters/initial_params.hpp"

using namespace fmin_test;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// Where the objective is spoilt: its value, or one gradient component.
struct spoilt_case {
  const char* name;
  double value;      // the objective value there when the gradient is intact
  int component;     // 0, or the gradient component set to `bad` (the value intact)
  double bad;
  const char* what;  // the message's account of it
};

const spoilt_case spoilt_cases[] = {
    {"value_nan", nan_value, 0, 0.0, "the objective function value is nan"},
    {"value_inf", inf_value, 0, 0.0, "the objective function value is inf"},
    {"value_minus_inf", -inf_value, 0, 0.0, "the objective function value is -inf"},
    {"gradient_nan", 1.0, 2, nan_value, "gradient component 2 is nan"},
    {"gradient_minus_inf", 1.0, 1, -inf_value, "gradient component 1 is -inf"},
};

// 2 sum (x_i - 0.3)^2 + 4, spoilt as c says where x_1 > 0.35. From 0 with the
// expected decrease f the first trial is x = 1.2 in each element.
objective walled(const spoilt_case& c) {
  return [c](const dvector& x, dvector& g) {
    double f = 4.0;
    for (int i = 1; i <= 2; ++i) {
      g(i) = 4.0 * (x(i) - 0.3);
      f += 2.0 * (x(i) - 0.3) * (x(i) - 0.3);
    }
    if (x(1) <= 0.35) return f;
    if (c.component != 0) {
      g(c.component) = c.bad;
      return f;
    }
    return c.value;
  };
}

class SpoiltValues : public ::testing::TestWithParam<spoilt_case> {};

void PrintTo(const spoilt_case& c, std::ostream* os) { *os << c.name; }

// The old test |g(i)| > crit is false for a NaN, so a NaN gradient at the
// start used to end the minimisation at once as converged.
TEST_P(SpoiltValues, AtTheStartEndTheRun) {
  const spoilt_case& c = GetParam();
  fmm m(2);
  m.iprint = 0;
  independent_variables x = point({0.5, 0.0});
  dvector g(1, 2);
  double f = 0.0;
  EXPECT_FATAL(
      {
        initial_params::current_phase = 2;
        run(m, x, f, g, walled(c));
      },
      1,
               std::string("Error -- ") + c.what +
                   " at the start point in phase 2 (function evaluation 1)\n");
}

// While a chain runs, the same failure names the chain's draw, not the
// estimation's phase, which has nothing to do with it.
TEST_P(SpoiltValues, AtTheStartInAChainDrawNameTheDraw) {
  const spoilt_case& c = GetParam();
  for (int draw : {0, 12}) {
    fmm m(2);
    m.iprint = 0;
    independent_variables x = point({0.5, 0.0});
    dvector g(1, 2);
    double f = 0.0;
    const std::string place =
        draw == 0 ? "before the first draw of the MCMC chain" : "in draw 12 of the MCMC chain";
    EXPECT_FATAL(
        {
          initial_params::current_phase = 2;
          chain_draw_scope naming("MCMC chain");
          naming.set_draw(draw);
          run(m, x, f, g, walled(c));
        },
        1, std::string("Error -- ") + c.what + " at the start point " + place + " (function evaluation 1)\n");
  }
}

// The start of a chain must have a value; a failed evaluation has none.
TEST(ChainStart, AStartPointWithoutAValueEndsTheRunNamingTheChain) {
  EXPECT_TRUE(require_chain_start_value(3.5, "MCMC chain"));
  EXPECT_FATAL(require_chain_start_value(nan_value, "MCMC chain"), 1,
               "Error -- the objective function value is nan at the start point of the MCMC chain\n");
  EXPECT_FATAL(require_chain_start_value(-inf_value, "MCMC chain"), 1,
               "Error -- the objective function value is -inf at the start point of the MCMC chain\n");
  EXPECT_FATAL(require_chain_start_value(failed_trial_value, "MCMC chain"), 1,
               "Error -- the objective function cannot be evaluated at the start point of the MCMC chain\n");
}

TEST_P(SpoiltValues, AtTrialPointsAreBackedOffFrom) {
  const spoilt_case& c = GetParam();
  fmm m(2);
  m.iprint = 0;
  m.dfn = 0.0;
  independent_variables x = point({0.0, 0.0});
  dvector g(1, 2);
  double f = 0.0;
  std::vector<std::vector<double>> points;
  run(m, x, f, g, walled(c), &points);
  ASSERT_GE(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[1][0], 1.2);  // the first trial is past the wall
  EXPECT_EQ(m.ireturn, -1);
  EXPECT_NEAR(x(1), 0.3, 1e-4);
  EXPECT_NEAR(x(2), 0.3, 1e-4);
  EXPECT_NEAR(f, 4.0, 1e-8);
  EXPECT_LE(std::fabs(g(1)) + std::fabs(g(2)), 2 * m.crit);
  EXPECT_NEAR(m.fbest, 4.0, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Fmin, SpoiltValues, ::testing::ValuesIn(spoilt_cases),
                         [](const ::testing::TestParamInfo<spoilt_case>& info) {
                           return std::string(info.param.name);
                         });

// Near the minimum, where |g| is far below the default criterion, a NaN
// criterion still does not end the minimisation at the first test.
TEST(Fmin, NanCriterionNeverCountsAsConverged) {
  fmm m(2);
  m.iprint = 0;
  m.crit = nan_value;
  independent_variables x = point({1.0 + 1e-6, 1.0 - 2e-6});
  dvector g(1, 2);
  double f = 0.0;
  EXPECT_GT(run(m, x, f, g, unit_quadratic), 1);
  EXPECT_EQ(m.ireturn, -1);
}

// A simplex trial whose value is not finite counts as the failure value,
// which replaces no vertex.
TEST(Simplex, NonFiniteTrialValueCountsAsTheFailureValue) {
  for (double v : {nan_value, inf_value, -inf_value}) {
    dmatrix p(1, 2, 1, 1);
    dvector y(1, 2), psum(1, 1);
    p(1, 1) = 0.0, p(2, 1) = 1.0;
    y(1) = 1.0, y(2) = 2.0;
    psum(1) = 1.0;
    const simplex_objective f = [v](const dvector&) { return v; };
    EXPECT_EQ(simplex_trial(p, y, psum, 1, 2, -1.0, f), failed_trial_value) << v;
    EXPECT_EQ(y(2), 2.0) << v;
    EXPECT_EQ(p(2, 1), 1.0) << v;
  }
}

}  // namespace
