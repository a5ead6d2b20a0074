// The calculator's side of a parallel run against a transport that stands in
// for the other processes: which process takes which separable call, how the
// Newton steps of the processes combine, and the structures and options that
// stop a run with slaves (the runs themselves are in tests/mpi_layer).
#include <gtest/gtest.h>

#include <vector>

#include "df1b2/initial_df1b2params.hpp"
#include "engine/exit_hooks.hpp"
#include "fatal_expect.hpp"
#include "laplace/funnel_init_var.hpp"
#include "laplace/split_calls.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "scripted_transport.hpp"

namespace {

class SplitCalls : public ::testing::Test {
 protected:
  void TearDown() override {
    install_message_transport(nullptr);
    funnel_init_var::lapprox = nullptr;
    ADqd_flag = 0;
  }
  // Two fixed and two random effects, block diagonal.
  laplace_approximation_calculator calc{2, 2, 1, 4, nullptr};
};

TEST_F(SplitCalls, CallsGoToProcessesByCallNumber) {
  scripted_transport t(1, 3);
  install_message_transport(&t);
  calc.hesstype = 2;
  funnel_init_var::lapprox = &calc;
  for (int flag : {1, 2, 6}) {
    calc.block_diagonal_flag = flag;
    calc.num_separable_calls = 0;
    calc.separable_call_number = 0;
    std::vector<int> own;
    for (int k = 1; k <= 7; ++k) {
      if (separable_call_elsewhere()) continue;
      // The pass counts the calls it takes itself.
      own.push_back(++calc.num_separable_calls);
    }
    EXPECT_EQ(own, (std::vector<int>{2, 5})) << "pass " << flag;
    EXPECT_EQ(calc.num_separable_calls, 7) << "pass " << flag;
    EXPECT_EQ(calc.separable_call_number, flag == 2 ? 5 : 0) << "pass " << flag;
  }
  // Detection sees every call.
  calc.block_diagonal_flag = 5;
  EXPECT_FALSE(separable_call_elsewhere());
}

TEST_F(SplitCalls, NewtonStepsAreSummedAndTheLargestGradientComponentKept) {
  scripted_transport t(0, 2);
  install_message_transport(&t);
  calc.hesstype = 2;
  calc.newton_step(1) = 0.25;
  calc.newton_step(2) = 0.0;
  calc.max_separable_g = 1.0;
  t.answers[message_tag::partial_sums] = {0.0, -0.5, 3.0};
  end_separable_pass(calc, 1);
  EXPECT_EQ(calc.newton_step(1), 0.25);
  EXPECT_EQ(calc.newton_step(2), -0.5);
  EXPECT_EQ(calc.max_separable_g, 3.0);
  ASSERT_EQ(t.sent.size(), 1u);
  EXPECT_EQ(t.sent[0].to, 1);
  EXPECT_EQ(t.sent[0].tag, message_tag::combined);
  EXPECT_EQ(t.sent[0].values, (std::vector<double>{0.25, -0.5, 3.0}));
}

// The Laplace pass's values, log-determinant terms and gradient are summed;
// the largest gradient component by the random effects, and a block that
// failed on any process, reach every process, so that all of them take a
// failed evaluation, or a point short of the mode, for what it is.
TEST_F(SplitCalls, LaplaceTermsAreSummedAndAFailureOrLargestGradientReachEveryProcess) {
  scripted_transport t(0, 2);
  install_message_transport(&t);
  calc.hesstype = 2;
  calc.separable_function_values = new dvector(1, 2);
  (*calc.separable_function_values)(1) = 1.5;
  (*calc.separable_function_values)(2) = 0.0;
  initial_df1b2params::cobjfun = 0.25;
  calc.laplace_gradient(1) = 1.0;
  calc.laplace_gradient(2) = -2.0;
  calc.max_separable_g = 1e-13;
  calc.block_evaluation_failed = 0;
  // The slave: call 2's value, its log-determinant terms and gradient, a
  // larger gradient component, and its block failed.
  t.answers[message_tag::partial_sums] = {0.0, 2.5, 0.5, 0.125, 1.0, 3e-12, 1.0};
  end_separable_pass(calc, 2);
  EXPECT_EQ((*calc.separable_function_values)(1), 1.5);
  EXPECT_EQ((*calc.separable_function_values)(2), 2.5);
  EXPECT_EQ(initial_df1b2params::cobjfun, 0.75);
  EXPECT_EQ(calc.laplace_gradient(1), 1.125);
  EXPECT_EQ(calc.laplace_gradient(2), -1.0);
  EXPECT_EQ(calc.max_separable_g, 3e-12);
  EXPECT_EQ(calc.block_evaluation_failed, 1);
  ASSERT_EQ(t.sent.size(), 1u);
  EXPECT_EQ(t.sent[0].tag, message_tag::combined);
  EXPECT_EQ(t.sent[0].values, (std::vector<double>{1.5, 2.5, 0.75, 1.125, -1.0, 3e-12, 1.0}));
  initial_df1b2params::cobjfun = 0.0;
}

// A block-diagonal Hessian splits its calls only for the Laplace
// approximation; a banded or full one is the master's alone, by any method.
TEST_F(SplitCalls, WhatRunsWithSlaves) {
  struct structure {
    int hesstype;
    int importance_samples;
    int gauss_hermite_points;
    bool runs_with_slaves;
    bool splits;
  };
  for (const structure& s : {structure{2, 0, 0, true, true}, structure{3, 0, 0, true, false},
                             structure{4, 10, 0, true, false}, structure{2, 10, 0, false, true},
                             structure{2, 0, 5, false, true}}) {
    calc.hesstype = s.hesstype;
    calc.detection_done_flag = 1;
    calc.num_importance_samples = s.importance_samples;
    calc.gauss_hermite_points = s.gauss_hermite_points;
    EXPECT_EQ(calculator_splits(calc), s.splits) << s.hesstype;
    // Without slaves every structure runs.
    require_splittable_structure(calc);
    scripted_transport t(0, 2);
    install_message_transport(&t);
    if (s.runs_with_slaves) {
      require_splittable_structure(calc);
    } else {
      EXPECT_FATAL(require_splittable_structure(calc), 1,
                   "Error -- a random-effects model with a block-diagonal random-effects Hessian "
                   "runs in parallel only by the Laplace approximation\n");
    }
    install_message_transport(nullptr);
  }
  // Before the first evaluation finds the structure, a slave follows it.
  calc.detection_done_flag = 0;
  calc.hesstype = 0;
  EXPECT_TRUE(calculator_splits(calc));
}

TEST_F(SplitCalls, TheExternalModeProgramRunsOnOneProcessOnly) {
  ADqd_flag = 1;
  dvector x(1, 2);
  x.initialize();
  EXPECT_FATAL(
      {
        scripted_transport t(0, 2);
        install_message_transport(&t);
        announce_laplace_evaluation(calc, x);
      },
      1, "Error -- the mode by an external program (-lapqd) is found on one process only\n");
}

}  // namespace
