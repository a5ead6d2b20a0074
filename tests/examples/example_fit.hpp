// What both example tests share: the example's data file in the test's
// directory, the program's fit of it as a subprocess (the fixed effects'
// estimates, read from the binary parameter file at full precision), and the
// convergence criterion the fit met.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"
#include "random_effects_fixture.hpp"

namespace example_test {

constexpr double convergence_criterion = 1e-4;

class example_fit : public program_test::with_empty_registries {
 protected:
  void SetUp() override {
    with_empty_registries::SetUp();
    data = program_runner::read_text(EXAMPLE_DATA);
    program_test::write_file(name + ".dat", data);
  }

  // The first nfixed values of the program's estimate after a run with args.
  std::vector<double> estimate(const std::vector<std::string>& args, int nfixed) {
    const program_runner::run_result r = program_runner::run_program(
        std::filesystem::current_path() / "fit", EXAMPLE_PROGRAM, name, args, "",
        {{name + ".dat", data}});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<double> all = r.doubles(name + ".bar");
    EXPECT_GE(all.size(), static_cast<std::size_t>(nfixed));
    all.resize(static_cast<std::size_t>(nfixed));
    return all;
  }

  // The model's objective at the estimate x against the value computed
  // independently, and its gradient there against the criterion the fit met.
  template <class Model>
  static void expect_objective_at_estimate(laplace_test::model_in_process<Model>& m,
                                           const std::vector<double>& x, double expected) {
    std::vector<double> g;
    const double f = m.objective(x, &g);
    EXPECT_NEAR(f, expected, 1e-8 * std::fabs(expected));
    for (double gi : g) EXPECT_LE(std::fabs(gi), convergence_criterion);
  }

  explicit example_fit(std::string program) : name(std::move(program)) {}
  std::string name;
  std::string data;
};

}  // namespace example_test
