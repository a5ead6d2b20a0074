// Two different model programs started together in one directory, without
// -wd, each get their own standard deviations: the analyses of both hand
// each other files of the same fixed names, and the second run waits for
// the first. The programs are the bivariate normal model under two names
// (files are named after the program) with data of different covariances,
// so that each .std holds the square roots of its own covariance's diagonal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using program_runner::run_result;

struct model {
  const char* name;
  const char* data;
  double sd[2];
};

const model models[] = {
    {"model_a", "# mu\n0 0\n# Sigma\n1 0\n0 4\n", {1.0, 2.0}},
    {"model_b", "# mu\n0 0\n# Sigma\n9 0\n0 16\n", {3.0, 4.0}},
};

// The standard deviations of the first two rows of a .std report (x(1), x(2)).
std::vector<double> parameter_sds(const std::string& report) {
  std::istringstream in(report);
  std::string line;
  std::getline(in, line);  // the heading
  std::vector<double> sds;
  for (int row = 0; row < 2 && std::getline(in, line); ++row) {
    std::istringstream words(line);
    int index = 0;
    std::string name;
    double value = 0.0;
    double sd = 0.0;
    if (words >> index >> name >> value >> sd) sds.push_back(sd);
  }
  return sds;
}

TEST(SharedDirectory, RunsStartedTogetherKeepTheirOwnStandardDeviations) {
  const fs::path dir = fs::current_path() / "shared";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const model& m : models) {
    fs::create_symlink(BIVARIATE_NORMAL_PROGRAM, dir / m.name);
    program_runner::write_text(dir / (std::string(m.name) + ".dat"), m.data);
  }
  // Unguarded, one run in three or so took the other's values.
  for (int round = 0; round < 20; ++round) {
    program_runner::started_run runs[2];
    for (int k = 0; k < 2; ++k) runs[k] = program_runner::start_program(dir, models[k].name, {}, "", models[k].name);
    for (int k = 0; k < 2; ++k) {
      const run_result r = program_runner::wait_for(runs[k]);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<double> sds = parameter_sds(r.text(std::string(models[k].name) + ".std"));
      ASSERT_EQ(sds.size(), 2u) << models[k].name;
      for (int i = 0; i < 2; ++i) {
        ASSERT_NEAR(sds[i], models[k].sd[i], 1e-3) << models[k].name << " round " << round;
      }
      if (!r.err.empty()) {
        EXPECT_EQ(r.err, "Waiting for another run in this directory to finish its Hessian and reports\n");
      }
    }
  }
}

}  // namespace
