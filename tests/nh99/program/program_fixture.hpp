// Shared pieces of the model-program tests: a writable argument vector built
// from words, and a fixture that runs each test in an empty directory of its
// own inside the process's scratch directory, with helpers to write input
// files and list what the run left behind; the signal handlers that ad_comm
// installs are taken away again after each test. A second fixture adds
// empty model registries.
#pragma once

#include <gtest/gtest.h>

#include <quillet.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace program_test {

namespace fs = std::filesystem;

class argument_vector {
  std::vector<std::string> words_;
  std::vector<char*> pointers_;

 public:
  explicit argument_vector(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& w : words_) pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }
};

// Writes text to path (relative to the current directory), making its
// directories first.
inline void write_file(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file and directory below dir, as sorted relative paths.
inline std::vector<std::string> entries_below(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    names.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Puts the registries of model objects back at their starting state: an
// empty parameter list at one phase, no reported quantities or profiles, no
// initial-value or parameter file open, the sine bound map.
inline void reset_model_registries() {
  initial_params::varsptr.~adlist_ptr();
  new (&initial_params::varsptr) adlist_ptr(initial_params::max_num_initial_params);
  initial_params::num_initial_params = 0;
  initial_params::max_number_phases = 1;
  initial_params::current_phase = 1;
  initial_params::restart_phase = 0;
  initial_params::sd_phase = 0;
  initial_params::mc_phase = 0;
  initial_params::mceval_phase = 0;
  initial_params::straight_through_flag = 0;
  gradient_structure::Hybrid_bounded_flag = 0;
  stddev_params::num_stddev_params = 0;
  stddev_params::num_stddev_number_params = 0;
  likeprof_params::num_likeprof_params = 0;
  ad_comm::global_parfile = nullptr;
  ad_comm::global_bparfile = nullptr;
  ad_comm::global_savefile = nullptr;
  ad_comm::global_bsavefile = nullptr;
}

class in_fresh_directory : public ::testing::Test {
 protected:
  fs::path home;
  fs::path root;

  void SetUp() override {
    home = fs::current_path();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = home / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(root);
    fs::create_directories(root);
    fs::current_path(root);
  }
  // Constructing ad_comm installs the exit handler; the defaults come back so
  // a crash in a later test still shows as a crash.
  void TearDown() override {
    fs::current_path(home);
    for (int signal_number : {SIGFPE, SIGSEGV, SIGILL, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                              SIGBUS, SIGPIPE, SIGXCPU, SIGXFSZ}) {
      std::signal(signal_number, SIG_DFL);
    }
  }
};

// A fresh directory with the registries at their starting state. The
// model objects die with the test, so the registry is emptied after it.
class with_empty_registries : public in_fresh_directory {
 protected:
  void SetUp() override {
    in_fresh_directory::SetUp();
    reset_model_registries();
  }
  void TearDown() override {
    initial_params::num_initial_params = 0;
    in_fresh_directory::TearDown();
  }
};

}  // namespace program_test
