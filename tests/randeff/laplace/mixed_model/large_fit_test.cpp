// A fit of the linear mixed model at a thousand groups of twenty, where the
// objective is some 5e4 and the decrease a line search has to see near the
// minimum is a few units in its last place: the fit must still reach the
// gradient criterion, and land on the closed-form estimates.
#include "../random_effects_fixture.hpp"

#include <quillet.hpp>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "../linear_mixed_reference.hpp"
#include "program_runner.hpp"

namespace {

using namespace laplace_test;

constexpr int many_groups = 1000;
constexpr int responses = 20;

table simulate_many_groups() {
  simulation s(5);
  table y;
  for (int i = 0; i < many_groups; ++i) {
    const double u = s.normal();
    std::vector<double> row;
    for (int j = 0; j < responses; ++j) row.push_back(50.0 + 5.0 * u + 3.0 * s.normal());
    y.push_back(row);
  }
  return y;
}

// The "Maximum gradient component = g" of the parameter file's first line.
double final_gradient(const std::string& par_text) {
  const std::string key = "Maximum gradient component = ";
  const std::size_t at = par_text.find(key);
  if (at == std::string::npos) return std::nan("");
  std::istringstream in(par_text.substr(at + key.size()));
  double g = std::nan("");
  in >> g;
  return g;
}

TEST(LinearMixedModelAtAThousandGroups, FitReachesTheGradientCriterion) {
  const table y = simulate_many_groups();
  const std::string data = std::to_string(many_groups) + "\n" + std::to_string(responses) + "\n" + rows_text(y);
  const program_runner::run_result r = program_runner::run_program(
      std::filesystem::current_path() / "run", LINEAR_MIXED_PROGRAM, "linear_mixed", {"-nohess"}, "",
      {{"linear_mixed.dat", data}});
  ASSERT_EQ(r.status, 0) << r.err;
  const double g = final_gradient(r.text("linear_mixed.par"));
  EXPECT_LE(std::fabs(g), 1e-4) << r.out;

  const std::vector<double> par = r.par_values("linear_mixed.par");
  const std::vector<double> theta = linear_mixed_reference::estimates(y);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(par[k], theta[k], 1e-6) << k;
}

}  // namespace
