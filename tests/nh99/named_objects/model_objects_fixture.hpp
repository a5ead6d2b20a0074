// The model-object tests' fixture: each test runs in a directory of its own
// with an empty parameter registry at its starting settings, an engine, no
// initial-value file open and the caller-memory order flag cleared; helpers
// build small index vectors and open a data file as the command line would.
#pragma once

#include <initializer_list>
#include <memory>
#include <new>
#include <quillet.hpp>

#include "../program/program_fixture.hpp"

namespace model_objects_test {

// A vector of the values indexed from lb.
inline ivector ivec(std::initializer_list<int> values, int lb = 1) {
  ivector v(lb, lb + static_cast<int>(values.size()) - 1);
  int i = lb;
  for (int x : values) v(i++) = x;
  return v;
}

inline dvector dvec(std::initializer_list<double> values) {
  dvector v(1, static_cast<int>(values.size()));
  int i = 1;
  for (double x : values) v(i++) = x;
  return v;
}

// Points the global data file at file for the life of the guard.
class data_file_guard {
 public:
  explicit data_file_guard(const char* file) : in(file, static_cast<int>(std::ios::in), '#') {
    ad_comm::global_datafile = &in;
  }
  ~data_file_guard() { ad_comm::global_datafile = nullptr; }
  cifstream in;
};

class model_objects : public program_test::in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    program_test::reset_model_registries();
    ad_comm::global_datafile = nullptr;
    AD_gaussflag = 0;
    gs = std::make_unique<gradient_structure>();
  }
  void TearDown() override {
    gs.reset();
    initial_params::num_initial_params = 0;
    AD_gaussflag = 0;
    in_fresh_directory::TearDown();
  }

  // The label of registry entry i.
  static std::string label_of(int i) { return initial_params::varsptr[i]->label(); }

  std::unique_ptr<gradient_structure> gs;
};

}  // namespace model_objects_test
