// An inner optimisation that finds no mode is a failed evaluation, never a
// Laplace value at a point that is not a mode. Six random effects on a path,
//
//   g = sum_i (u(i+1) - u(i))^2 / 2 + (1.5 - c) |u|^2 / 2 - w' u,   c = exp(log_c),
//
// have a mode for c < 1.5 and are unbounded below for c > 1.5, where the
// Newton iteration shifts the indefinite Hessian again and again. The
// calculator then gives the minimisers' failed-trial value with a gradient
// that is not finite: a line search backs off from it, and a fit whose start
// point has no mode ends with a message. Without the path's terms each random
// effect has a call of its own and the Hessian is block diagonal, its blocks
// negative for c > 1.5: the same failure on the block search's path.
#include "random_effects_fixture.hpp"

#include <quillet.hpp>
#include <randeff.hpp>

#include <cmath>
#include <limits>

#include "fatal_expect.hpp"
#include "minimizers/evaluation_check.hpp"
#include "model/random_effects_vector.hpp"
#include "model/separable_calls.hpp"

namespace {

using namespace laplace_test;

template <bool coupled>
class path_model : public function_minimizer {
 public:
  param_init_number log_c;
  random_effects_vector u;
  objective_function_value f;

  path_model(int arrmblsize, int, char**) : function_minimizer(arrmblsize) {
    log_c.allocate("log_c");
    u.allocate(1, 6, "u");
    f.allocate("f");
  }

  template <class Calls>
  void objective(Calls& calls) {
    for (int i = 1; i <= 6; ++i) {
      calls.add([i](const auto& lc, const auto& a) {
        using T = std::decay_t<decltype(a)>;
        return call_scalar<T>(0.5 * (1.5 - exp(lc)) * square(a) - 0.1 * i * a);
      }, log_c, element(u, i));
    }
    for (int i = 1; coupled && i < 6; ++i) {
      calls.add([](const auto& a, const auto& b) {
        using T = std::decay_t<decltype(a)>;
        const call_scalar<T> d = b - a;
        return call_scalar<T>(0.5 * square(d));
      }, element(u, i), element(u, i + 1));
    }
  }
  void userfunction() override {
    f = 0.0;
    first_order_calls calls(f);
    objective(calls);
  }
  void user_function() override {
    second_order_calls calls;
    objective(calls);
  }
};

using banded_model = path_model<true>;
using blocks_model = path_model<false>;

class BandedModeFailure : public program_test::with_empty_registries {};

TEST_F(BandedModeFailure, NoModeGivesTheFailedTrialValueAndALaterPointRecovers) {
  model_in_process<banded_model> m("path");
  std::vector<double> g;
  const double before = m.objective({std::log(0.5)}, &g);
  EXPECT_TRUE(std::isfinite(before));
  EXPECT_TRUE(std::isfinite(g[0]));

  testing::internal::CaptureStderr();
  const double failed = m.objective({std::log(2.0)}, &g);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(failed, failed_trial_value);
  EXPECT_TRUE(std::isnan(g[0]));
  EXPECT_NE(err.find("Can't get positive definite Hessian in inner optimization"), std::string::npos)
      << err;

  // The failed search gave the random effects back, so the mode is found again.
  EXPECT_NEAR(m.objective({std::log(0.5)}, &g), before, 1e-8);
  EXPECT_TRUE(std::isfinite(g[0]));
}

// The whole fit in process (the model has no data file): from log_c = 0 the
// objective falls towards the edge c = 1.5, beyond which the line searches'
// trials fail and are backed off from.
template <class Model>
void fit(Model& model) {
  program_test::argument_vector args({"path", "-nohess", "-maxfn", "40"});
  model.computations(args.argc(), args.argv());
}

TEST_F(BandedModeFailure, LineSearchBacksOffFromTrialPointsWithoutAMode) {
  model_in_process<banded_model> m("path");
  testing::internal::CaptureStderr();
  fit(*m.model);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Can't get positive definite Hessian in inner optimization"), std::string::npos);
  EXPECT_LT(value(m.model->log_c), std::log(1.5));
  EXPECT_GT(value(m.model->log_c), 0.0);
}

TEST_F(BandedModeFailure, FitFromAStartPointWithoutAModeEndsWithAMessage) {
  EXPECT_FATAL(
      {
        model_in_process<banded_model> m("path");
        m.model->log_c = 1.0;
        fit(*m.model);
      },
      1, "is nan at the start point in phase 1 (function evaluation 1)");
}

class BlockModeFailure : public program_test::with_empty_registries {};

// Each block's integral is Gaussian: its negative log is
// 1/2 log((1.5 - c) / (2 pi)) - 0.1^2 i^2 / (2 (1.5 - c)).
double exact(double c) {
  double f = 0.0;
  for (int i = 1; i <= 6; ++i) {
    f += 0.5 * std::log(1.5 - c) - 0.01 * i * i / (2.0 * (1.5 - c)) - 0.5 * std::log(2.0 * M_PI);
  }
  return f;
}

TEST_F(BlockModeFailure, ABlockWithoutAModeGivesTheFailedTrialValueAndALaterPointRecovers) {
  model_in_process<blocks_model> m("path");
  std::vector<double> g;
  EXPECT_NEAR(m.objective({std::log(0.5)}, &g), exact(0.5), 1e-10);
  EXPECT_EQ(m.model->lapprox->hesstype, 2);

  testing::internal::CaptureStderr();
  const double failed = m.objective({std::log(2.0)}, &g);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(failed, failed_trial_value);
  EXPECT_TRUE(std::isnan(g[0]));
  EXPECT_NE(err.find("a Hessian of the random effects is not positive definite"), std::string::npos)
      << err;

  EXPECT_NEAR(m.objective({std::log(0.5)}, &g), exact(0.5), 1e-10);
  EXPECT_TRUE(std::isfinite(g[0]));
}

TEST_F(BlockModeFailure, FitFromAStartPointWithoutAModeEndsWithAMessage) {
  EXPECT_FATAL(
      {
        model_in_process<blocks_model> m("path");
        m.model->log_c = 1.0;
        fit(*m.model);
      },
      1, "is nan at the start point in phase 1 (function evaluation 1)");
}

}  // namespace
