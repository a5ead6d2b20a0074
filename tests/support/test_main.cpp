// Test entry point: gives each test process a scratch working directory of its
// own and points ADTMP and ADTMP1 there, so the engine's fixed-name temporary
// files of parallel test processes never meet. The directory is removed when
// the process that made it ends (not by forked death-test children).
#include <gtest/gtest.h>

#include <fvar.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::string scratch_dir;
// The exit hook as the library starts it, put back before every test.
const ad_exit_function initial_exit_hook = ad_exit;
pid_t scratch_owner = 0;

void remove_scratch_dir() {
  if (getpid() != scratch_owner || scratch_dir.empty()) return;
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(scratch_dir, ignored);
}

void enter_scratch_dir() {
  std::string base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/morvil-test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    std::exit(2);
  }
  scratch_dir = pattern;
  scratch_owner = getpid();
  std::atexit(remove_scratch_dir);
  std::filesystem::current_path(scratch_dir);
  setenv("ADTMP", scratch_dir.c_str(), 1);
  setenv("ADTMP1", scratch_dir.c_str(), 1);
}

// Every test starts from the engine's documented settings, the library's
// hooks and an empty command line, whatever earlier tests in the process did.
class DefaultSettings : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    gradient_structure::NUM_RETURN_ARRAYS = 25;
    gradient_structure::RETURN_ARRAYS_SIZE = 70;
    gradient_structure::CMPDIF_BUFFER_SIZE = 1400000L;
    gradient_structure::GRADSTACK_BUFFER_SIZE = 40000L;
    gradient_structure::MAX_NVAR_OFFSET = 500;
    gradient_structure::MAX_DLINKS = 5000;
    gradient_structure::NUM_DEPENDENT_VARIABLES = 200;
    gradient_structure::no_derivatives = 0;
    gradient_structure::save_var_flag = 0;
    gradient_structure::Hybrid_bounded_flag = 0;
    ad_comm_base::argc = 0;
    ad_comm_base::argv = nullptr;
    ad_comm_base::global_logfile = nullptr;
    ad_printf = std::printf;
    ad_exit = initial_exit_hook;
    setenv("ADTMP", scratch_dir.c_str(), 1);
    setenv("ADTMP1", scratch_dir.c_str(), 1);
  }
};

#ifdef __SANITIZE_ADDRESS__
// A death-test child is a fork that ends inside the test: the parent's
// containers are still alive in its frames, many held only through pointers
// biased by their first index, which the leak check does not count as
// references, so it would report them. The child ends with its own status
// without that check; the parent's exit is checked as usual.
void end_death_test_child_unchecked(int status, void*) {
  if (!::testing::internal::InDeathTestChild()) return;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(status);
}
#endif

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// The library tests its allocations, and its tests make some fail, so a
// failed allocation returns null as it does without the sanitizer. A finding
// ends the run with a status no test expects.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:exitcode=86";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:exitcode=86"; }
#endif

int main(int argc, char** argv) {
#ifdef __SANITIZE_ADDRESS__
  // Registered before anything the tests register, so it runs after their
  // handlers and before the leak check, which the sanitizer registered first.
  on_exit(end_death_test_child_unchecked, nullptr);
#endif
  enter_scratch_dir();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new DefaultSettings);
  return RUN_ALL_TESTS();
}
