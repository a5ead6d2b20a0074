// The profile run in-process on a model of two parameters with a profiled
// quantity each: its own step settings and a quantity that takes the
// previous one's, a standard deviation of 0, and a Hessian file it cannot
// use when the exit hook returns.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../analysis_fixture.hpp"

namespace {

using namespace analysis_test;

// f = (a^2 + b^2) / 2 at the estimate (0, 0); p = a and q = b profiled,
// each with standard deviation 1.
class two_profiles : public function_minimizer {
 public:
  param_init_number a;
  param_init_number b;
  param_likeprof_number p;
  param_likeprof_number q;
  objective_function_value f;

  two_profiles() : function_minimizer(200000L) {
    a.allocate("a");
    b.allocate("b");
    p.allocate("p");
    q.allocate("q");
    f.allocate("f");
    iprint = 0;
    p.get_sigma() = 1.0;
    q.get_sigma() = 1.0;
    objective_value(*this, dvec({0.0, 0.0}));
  }
  void userfunction() override {
    f = 0.5 * (a * a + b * b);
    p = a;
    q = b;
  }
};

class LikeprofRoutine : public analysis {
 protected:
  void write_identity_hessian() {
    write_file("quillet.hes", binary_file(2, {{1.0, 0.0}, {0.0, 1.0}}, 0, {1.0, 1.0}));
  }
  // The run with both output streams captured; returns standard error.
  std::string run(function_minimizer& m) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    m.likeprof_routine(0.0);
    testing::internal::GetCapturedStdout();
    return testing::internal::GetCapturedStderr();
  }
  // The offsets and the pinned parameter of a ".pvl" file.
  static void read_points(const std::string& text, std::vector<double>& offsets,
                          std::vector<double>& pinned, int column) {
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t k = 0; k + 2 < lines.size(); k += 3) {
      offsets.push_back(std::stod(lines[k + 1].substr(std::string("#num sigmas ").size())));
      pinned.push_back(numbers_of(lines[k + 2]).at(static_cast<std::size_t>(column)));
    }
  }
};

// q has neither a step number nor a step size, so it walks as p does: two
// steps of 1 on each side, at 0.5 and 1.5 standard deviations.
TEST_F(LikeprofRoutine, QuantityWithoutStepSettingsWalksAsThePreviousOne) {
  two_profiles m;
  m.p.set_stepnumber(2);
  m.p.set_stepsize(1.0);
  m.q.stepnumber = 0;
  m.q.stepsize = 0.0;
  write_identity_hessian();
  set_command_line({"model", "-prsave"});
  EXPECT_EQ(run(m), "");
  const std::vector<double> expected = {-1.5, -0.5, 0.0, 0.5, 1.5};
  for (const auto& [file, column] : {std::pair<const char*, int>{"p.pvl", 0}, {"q.pvl", 1}}) {
    std::vector<double> offsets, pinned;
    read_points(read_file(file), offsets, pinned, column);
    EXPECT_EQ(offsets, expected) << file;
    ASSERT_EQ(pinned.size(), expected.size()) << file;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_NEAR(pinned[k], expected[k], 1e-5) << file << " point " << k;
    }
  }
  EXPECT_TRUE(fs::exists("p.plt"));
  EXPECT_TRUE(fs::exists("q.plt"));
}

TEST_F(LikeprofRoutine, ZeroStandardDeviationIsReportedAndTheWalkGoesOn) {
  two_profiles m;
  m.p.get_sigma() = 0.0;
  m.p.set_stepnumber(1);
  m.q.set_stepnumber(1);
  write_identity_hessian();
  set_command_line({"model"});
  EXPECT_EQ(run(m),
            "error standard dev of likeporf parameter is 0\n"
            "Error standard dev of likeprof parameter is 0\n");
  EXPECT_FALSE(fs::exists("p.pvl"));
  EXPECT_EQ(lines_of(read_file("model.prf")).size(), 6u);
}

// The Hessian reader ends the run on a file it cannot read; where the exit
// hook returns instead, no report is written with a determinant that was
// never read.
TEST_F(LikeprofRoutine, UnreadableHessianLeavesNoReport) {
  two_profiles m;
  set_command_line({"model"});
  const ad_exit_function keep = ad_exit;
  ad_exit = [](int) {};
  const std::string err = run(m);
  ad_exit = keep;
  EXPECT_EQ(err, "Error opening file quillet.hes in unrestricted_hess_determinant\n");
  EXPECT_EQ(read_file("model.prf"), "");
  EXPECT_FALSE(fs::exists("diags"));
  EXPECT_FALSE(fs::exists("p.plt"));
}

}  // namespace
