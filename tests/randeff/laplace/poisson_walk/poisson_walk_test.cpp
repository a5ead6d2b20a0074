// A state-space model of counts, a Poisson random walk (100 steps, mean
// count about 5), whose random effects' Hessian is tridiagonal. Its Laplace
// approximation is computed here on its own: Newton's method on the band
// to the exact mode, then the log-determinant of the band's Cholesky
// factor. From the default start (every parameter 0) the counts are far
// from their means and the search for the mode takes many Newton steps; the
// calculator must find it there and the program must fit from there.
#include "../random_effects_fixture.hpp"

#include <quillet.hpp>

#include <algorithm>
#include <array>
#include <filesystem>

#include "laplace/inner_search.hpp"
#include "minimizers/evaluation_check.hpp"
#include "poisson_walk_laplace.hpp"
#include "poisson_walk_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

constexpr int steps = 100;
using parameters = std::array<double, 2>;  // mu, log_sd

std::vector<double> simulate() {
  simulation s(17);
  std::vector<double> y;
  double u = 0.0;
  for (int t = 0; t < steps; ++t) {
    u += 0.1 * s.normal();
    y.push_back(s.poisson(5.0 * std::exp(u)));
  }
  return y;
}

std::string data_file(const std::vector<double>& y) { return std::to_string(steps) + "\n" + rows_text({y}); }

class PoissonWalk : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    y = simulate();
    write_file("poisson_walk.dat", data_file(y));
  }
  std::vector<double> y;
};

TEST_F(PoissonWalk, ObjectiveIsTheLaplaceApproximationFromTheDefaultStartOn) {
  model_in_process<model_parameters> m("poisson_walk");
  ASSERT_EQ(m.nfixed, 2);
  // The default start first, where the random effects start at 0 too.
  for (const parameters& p : {parameters{0.0, 0.0}, parameters{std::log(5.0), std::log(0.1)},
                              parameters{2.5, -3.0}}) {
    EXPECT_NEAR(m.objective({p[0], p[1]}), laplace_of(y, p), 1e-8) << p[0] << ' ' << p[1];
  }
  EXPECT_EQ(m.model->lapprox->hesstype, 3);
}

TEST_F(PoissonWalk, FitsFromTheDefaultStart) {
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", POISSON_WALK_PROGRAM, "poisson_walk", {"-nohess"},
      "", {{"poisson_walk.dat", data_file(y)}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> par = r.par_values("poisson_walk.par");
  ASSERT_EQ(par.size(), 2u + steps);
  // The estimate is the minimum of the independent approximation.
  const parameters best = {par[0], par[1]};
  const double h = 1e-4;
  for (int i = 0; i < 2; ++i) {
    parameters up = best, down = best;
    up[i] += h;
    down[i] -= h;
    EXPECT_NEAR((laplace_of(y, up) - laplace_of(y, down)) / (2.0 * h), 0.0, 1e-3) << "parameter " << i + 1;
  }
}

// -nr N limits the Newton steps: two are too few from the default start,
// where the search then ends without a mode and the evaluation fails.
TEST_F(PoissonWalk, NewtonStepsAreLimitedByTheNrOption) {
  struct nr_case {
    std::vector<std::string> args;
    int steps;
    const char* message;
  };
  const int argc = ad_comm::argc;
  char** argv = ad_comm::argv;
  for (const nr_case& c : {nr_case{{"prog"}, 50, ""}, nr_case{{"prog", "-nr", "2"}, 2, ""},
                           nr_case{{"prog", "-nr"}, 50, "Usage -nr option needs integer  -- ignored\n"},
                           nr_case{{"prog", "-nr", "0"}, 50, "Usage -nr option needs positive integer  -- ignored\n"},
                           nr_case{{"prog", "-nr", "3x"}, 50, "Usage -nr option needs positive integer  -- ignored\n"}}) {
    program_test::argument_vector av(c.args);
    ad_comm::argc = av.argc();
    ad_comm::argv = av.argv();
    testing::internal::CaptureStderr();
    EXPECT_EQ(newton_steps_option(), c.steps) << c.args.size();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
  ad_comm::argc = argc;
  ad_comm::argv = argv;

  model_in_process<model_parameters> m("poisson_walk", {"-nr", "2"});
  EXPECT_EQ(m.model->lapprox->max_newton_steps, 2);
  testing::internal::CaptureStderr();
  std::vector<double> g;
  EXPECT_EQ(m.objective({0.0, 0.0}, &g), failed_trial_value);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("The inner optimization did not find the mode of the random effects"),
            std::string::npos) << err;
  EXPECT_TRUE(std::isnan(g[0]));
}

}  // namespace
