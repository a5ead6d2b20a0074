// A fixture for tests of the parameter objects' operations: an empty
// registry at its starting settings, no initial-value or parameter file
// open, the sine bound map, and an engine, in a directory of the test's own.
#pragma once

#include <memory>
#include <new>
#include <quillet.hpp>

#include "../program/program_fixture.hpp"

namespace program_test {

class fresh_registry : public in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    program_test::reset_model_registries();
    gs = std::make_unique<gradient_structure>();
  }
  // The objects die with the test; the registry must not be walked after.
  void TearDown() override {
    initial_params::num_initial_params = 0;
    initial_params::mc_phase = 0;
    in_fresh_directory::TearDown();
  }

  std::unique_ptr<gradient_structure> gs;
};

}  // namespace program_test
