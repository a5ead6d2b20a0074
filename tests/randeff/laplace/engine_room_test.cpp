// The engine's room follows the random-effects model: fits whose random
// effects, or whose quadrature's independent variables, outgrow the room the
// program starts with run without room options; where the user fixed a
// limit that is too small, the run stops with the engine's message and a
// line naming the value the run needs, and that value lets it through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "poisson_data.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

class EngineRoom : public program_test::in_fresh_directory {
 protected:
  // A run that stops by the exit hook leaves its objects to the system, which
  // a leak checker of a sanitised build would add to standard error.
  void SetUp() override {
    in_fresh_directory::SetUp();
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  }

  program_runner::run_result fit(const std::string& dir, const poisson_data& data,
                                 std::vector<std::string> options) {
    options.push_back("-nohess");
    return program_runner::run_program(std::filesystem::current_path() / dir,
                                       POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts", options, "",
                                       {{"poisson_intercepts.dat", data_file(data)}});
  }
};

// 400 groups: the quadrature packs 3 + 400 + 400 independent variables, past
// the 500 the engine starts with and the model's own setting.
TEST_F(EngineRoom, QuadratureOfMoreVariablesThanTheStartingListRunsWithoutOptions) {
  const poisson_data data = simulate({400, 5, 0.5, 0.3, 0.6, 0.0, 3});
  const program_runner::run_result r = fit("gh", data, {"-gh", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.par_values("poisson_intercepts.par").size(), 403u);
}

TEST_F(EngineRoom, TooSmallIndependentVariableLimitNamesTheNeed) {
  const poisson_data data = simulate({100, 5, 0.5, 0.3, 0.6, 0.0, 5});
  const program_runner::run_result r = fit("small", data, {"-gh", "5", "-mno", "150"});
  EXPECT_EQ(r.status, 21);
  const std::string ending =
      "Current maximum number of independent variables is 150\n"
      "  You need to increase the global variable MAX_NVAR_OFFSET to 203\n"
      "  This can be done by putting the line\n"
      "    'gradient_structure::set_MAX_NVAR_OFFSET(203);'\n"
      "  before the declaration of the gradient_structure object.\n"
      " or use the -mno 1149 command line option in Zorvan\n"
      " This run needs -mno 203\n";
  ASSERT_GE(r.err.size(), ending.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - ending.size()), ending);
  EXPECT_EQ(fit("advised", data, {"-gh", "5", "-mno", "203"}).status, 0);
}

// 5000 random effects take 80000 of the 150000 bytes the program asks for,
// and the first search for their mode as much again; 1000 of them fit in
// 20000 bytes, their search not.
TEST_F(EngineRoom, ArrayMemoryOfTheRandomEffectsIsMadeAndATooSmallUserLimitNamesTheNeed) {
  EXPECT_EQ(fit("default", simulate({5000, 2, 0.5, 0.3, 0.6, 0.0, 9}), {"-maxfn", "1"}).status, 0);
  const poisson_data data = simulate({1000, 2, 0.5, 0.3, 0.6, 0.0, 9});
  const program_runner::run_result r = fit("small", data, {"-ams", "20000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" Need to increase ARRAY_MEMBLOCK_SIZE parameter\n"
                       "In gradient_structure declaration\n This run needs -ams "),
            std::string::npos)
      << r.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex(" This run needs -ams ([0-9]+)\n")));
  EXPECT_EQ(fit("advised", data, {"-ams", m[1].str()}).status, 0);
}

}  // namespace
