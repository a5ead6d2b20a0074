// The inner optimisation's external-program form (-lapqd) and its debug dump
// (-inner_dump), through runs of the Poisson model program: the program is
// started without a shell with its fixed arguments, its exit status and the
// file it leaves are checked, and an old file is never taken for a new one.
// And the model-trust step on the Poisson model in process.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include <quillet.hpp>

#include "arith/dvector_arithmetic.hpp"
#include "poisson_data.hpp"
#include "poisson_intercepts_model.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;
namespace fs = std::filesystem;

class ExternalInnerOptimisation : public program_test::in_fresh_directory {
 protected:
  // A run of the model with -lapqd; script (when not empty) becomes ./velmorad.
  program_runner::run_result run(const std::string& script,
                                 std::map<std::string, std::string> files = {}) {
    const fs::path dir = fs::current_path() / "run";
    files["poisson_intercepts.dat"] = data_file(simulate());
    if (!script.empty()) files["velmorad"] = "#!/bin/sh\n" + script;
    program_runner::prepare_program_dir(dir, POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts", files);
    if (!script.empty()) chmod((dir / "velmorad").c_str(), 0700);
    return program_runner::wait_for(program_runner::start_program(
        dir, "poisson_intercepts", {"-lapqd", "-maxfn", "2", "-nohess"}));
  }
};

TEST_F(ExternalInnerOptimisation, RunsTheProgramWithItsFixedArgumentsAndReadsItsRandomEffects) {
  // 30 zeros, and the arguments the program saw.
  const program_runner::run_result r =
      run("echo \"$@\" > arguments\nhead -c 240 /dev/zero > uval.dat\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.text("arguments"), "-nox -nohess -crit 1.e-10 -ainp velmorad.ppp\n");
  // The initial values it was given: the parameter file's text form.
  const std::vector<double> v = r.par_values("velmorad.ppp");
  EXPECT_EQ(v.size(), 3u + groups);
  EXPECT_TRUE(r.has("poisson_intercepts.par"));
}

TEST_F(ExternalInnerOptimisation, FailuresEndTheFitWithAMessage) {
  struct failing_case {
    const char* script;
    std::map<std::string, std::string> files;
    const char* message;
  };
  const std::string stale(240, '\0');
  const failing_case cases[] = {
      {"", {}, "The inner optimisation program ./velmorad could not be run\n"},
      {"exit 3\n", {}, "The inner optimisation program ./velmorad failed with exit status 3\n"},
      {"head -c 100 /dev/zero > uval.dat\n", {}, "Missing or short file uval.dat from ./velmorad\n"},
      // A file left by an earlier run is removed before the program runs.
      {"exit 0\n", {{"uval.dat", stale}}, "Missing or short file uval.dat from ./velmorad\n"},
  };
  for (const failing_case& c : cases) {
    const program_runner::run_result r = run(c.script, c.files);
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(ExternalInnerOptimisation, GradientDumpIsWrittenOnlyWhenAsked) {
  const fs::path dir = fs::current_path() / "dump";
  const std::map<std::string, std::string> files = {{"poisson_intercepts.dat", data_file(simulate())}};
  program_runner::run_result r = program_runner::run_program(
      dir, POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts", {"-maxfn", "1", "-nohess"}, "", files);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(r.has("temp1.dat"));
  r = program_runner::run_program(dir, POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts",
                                  {"-maxfn", "1", "-nohess", "-inner_dump"}, "", files);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.has("temp1.dat"));
  const std::vector<double> dump = r.par_values("temp1.dat");
  ASSERT_EQ(dump.size(), 1u + groups);
  EXPECT_EQ(dump[0], groups);
}

}  // namespace

namespace {

class ModelTrustStep : public program_test::with_empty_registries {};

TEST_F(ModelTrustStep, StepFromAPointOffTheModeLowersTheObjective) {
  const poisson_data data = simulate();
  write_file("poisson_intercepts.dat", data_file(data));
  model_in_process<model_parameters> m("poisson_intercepts");
  const std::vector<double> x = {0.4, 0.2, -0.3};
  m.objective(x);
  laplace_approximation_calculator& c = *m.model->lapprox;
  const int n = c.num_random_effects;
  // Off the mode in the first random effect; gradient and (diagonal) Hessian there.
  c.uhat(1) += 0.5;
  double f0 = 0.0;
  dvector g(1, n);
  c.evaluate_function(f0, c.uhat, g, m.model.get());
  const double b0 = value(m.model->b0);
  const double b1 = value(m.model->b1);
  const double log_tau = value(m.model->log_tau);
  dmatrix H(1, n, 1, n);
  H.initialize();
  for (int i = 1; i <= n; ++i) {
    H(i, i) = std::exp(-2.0 * log_tau);
    for (int j = 0; j < per_group; ++j) H(i, i) += std::exp(b0 + b1 * data.x[i - 1][j] + c.uhat(i));
  }
  dvector s(1, n);
  const dvector step = c.local_minimization(s, H, g, 0.1);
  EXPECT_LT(c.evaluate_function_no_derivatives(c.uhat + step, m.model.get()), f0);
  EXPECT_LT(step(1), 0.0);

  // A zero starting direction still gives a finite direction.
  s.initialize();
  const dvector d = c.local_minimization_routine(s, H, g, 0.1);
  for (int i = 1; i <= n; ++i) EXPECT_TRUE(std::isfinite(d(i)));
}

}  // namespace
