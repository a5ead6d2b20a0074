// A small model for the estimation tests, run in-process: two estimated
// numbers, x (phase 1) and a bounded y on (-1, 3) (phase 2), with the
// objective (x - 1.5)^2 + 4 (y - 0.5)^2 + x y, minimum at a known point. The
// fixture gives every test an empty registry, a fresh directory, the program
// name "model", a given command line and clean per-phase lists.
#pragma once

#include <gtest/gtest.h>

#include <quillet.hpp>

#include "random_effects/laplace_approximation_calculator.hpp"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../program/program_fixture.hpp"

namespace estimation_test {

class two_phase_model : public function_minimizer {
 public:
  param_init_number x;
  param_init_bounded_number y;
  objective_function_value f;
  int evaluations = 0;
  int reports = 0;
  int between_phases = 0;

  explicit two_phase_model(long memory = 0, int y_phase = 2) : function_minimizer(memory) {
    x.allocate(1, "x");
    y.allocate(-1.0, 3.0, y_phase, "y");
    f.allocate("f");
  }
  void userfunction() override {
    ++evaluations;
    f = square(x - 1.5) + 4.0 * square(y - 0.5) + x * y;
  }
  void report() override { ++reports; }
  void between_phases_calculations() override { ++between_phases; }
};

// The minimum of the model's objective over both numbers: the gradient
// 2(x - 1.5) + y = 0 and 8(y - 0.5) + x = 0.
constexpr double x_optimum = 4.0 / 3.0;
constexpr double y_optimum = 1.0 / 3.0;

class EstimationTest : public program_test::in_fresh_directory {
 protected:
  std::unique_ptr<program_test::argument_vector> args;

  void SetUp() override {
    in_fresh_directory::SetUp();
    empty_registry();
    initial_params::restart_phase = 0;
    initial_params::sd_phase = 0;
    initial_params::mceval_phase = 0;
    ad_comm::global_parfile = nullptr;
    ad_comm::global_bparfile = nullptr;
    ad_comm::global_savefile = nullptr;
    ad_comm::global_bsavefile = nullptr;
    ad_comm::adprogram_name = "model";
    if (function_minimizer::convergence_criteria.allocated()) {
      function_minimizer::convergence_criteria.deallocate();
    }
    if (function_minimizer::maximum_function_evaluations.allocated()) {
      function_minimizer::maximum_function_evaluations.deallocate();
    }
    function_minimizer::random_effects_flag = 0;
    function_minimizer::negative_eigenvalue_flag = 0;
    function_minimizer::inner_opt_flag = 0;
    laplace_approximation_calculator::saddlepointflag = 0;
    objective_function_value::gmax = 0.0;
    command_line({});
    // As a model program's main leaves the engine.
    gradient_structure::set_NO_DERIVATIVES();
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  }
  void TearDown() override {
    initial_params::num_initial_params = 0;
    in_fresh_directory::TearDown();
  }

  // No registered parameter, one phase, phase 1.
  static void empty_registry() {
    program_test::reset_model_registries();
  }

  // The command line "model words...".
  void command_line(std::vector<std::string> words) {
    words.insert(words.begin(), "model");
    args = std::make_unique<program_test::argument_vector>(words);
    ad_comm::argc = args->argc();
    ad_comm::argv = args->argv();
  }
};

}  // namespace estimation_test
