// The combinations of method and structure that no estimate covers stop a
// fit right after the structure detection, before the search for the mode
// and the minimiser's first step, with one message naming both (or the
// message of sampling bounded random effects); -mm stops before the first
// evaluation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "poisson_data.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

std::string random_walk_data() {
  std::vector<double> y;
  for (int t = 0; t < 20; ++t) y.push_back(0.5 + 0.1 * t + 0.3 * std::sin(t));
  return "20\n" + rows_text({y});
}

std::string two_way_data(double mean) {
  table y(4, std::vector<double>(3));
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) y[i][j] = mean + 0.3 * i - 0.2 * j + 0.1 * std::cos(i * 3 + j);
  }
  return "4\n3\n" + rows_text(y);
}

struct stop_case {
  const char* program;
  const char* name;
  std::string data;
  std::vector<std::string> options;
  const char* message;
};

// The runs stop by the exit hook, leaving their objects to the system, which
// a leak checker of a sanitised build would add to standard error.
class EstimateTable : public program_test::in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  }
};

TEST_F(EstimateTable, CombinationsWithoutAnEstimateStopBeforeTheFirstStep) {
  const char* bounded = "can't do importance sampling with bounded random effects at present\n";
  const stop_case cases[] = {
      {RANDOM_WALK_PROGRAM, "random_walk", random_walk_data(), {"-gh", "5"},
       "Error -- Gauss-Hermite integration is not available for a model with a banded "
       "random-effects Hessian\n"},
      {CROSSED_EFFECTS_PROGRAM, "crossed_effects", two_way_data(2.0), {"-gh", "5"},
       "Error -- Gauss-Hermite integration is not available for a model with a full "
       "random-effects Hessian\n"},
      {CROSSED_EFFECTS_PROGRAM, "crossed_effects", two_way_data(2.0), {"-gh", "5", "-shess"},
       "Error -- Gauss-Hermite integration is not available for a model with a sparse full "
       "random-effects Hessian\n"},
      {BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts", two_way_data(0.5), {"-is", "50"}, bounded},
      {BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts", two_way_data(0.5), {"-is", "50", "-isf", "5"},
       bounded},
      {BOUNDED_INTERCEPTS_PROGRAM, "bounded_intercepts", two_way_data(0.5), {"-gh", "10"}, bounded},
      {POISSON_INTERCEPTS_PROGRAM, "poisson_intercepts", data_file(simulate()), {"-mm"},
       "Error -- minimax optimization (-mm) is not available\n"},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.options[0]);
    const program_runner::run_result r = program_runner::run_program(
        std::filesystem::current_path() / c.name, c.program, c.name, c.options, "",
        {{std::string(c.name) + ".dat", c.data}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    // No search for the mode has begun.
    EXPECT_EQ(r.out.find("Newton raphson"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("inner maxg"), std::string::npos) << r.out;
  }
}

}  // namespace
