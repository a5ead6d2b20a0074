// The inner optimisation's external-program form (-lapqd) and its debug dump
// (-inner_dump), through runs of the Poisson model program: the program is
// started without a shell with its fixed arguments, its exit status and the
// file it leaves are checked, and an old file is never taken for a new one.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "poisson_data.hpp"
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
