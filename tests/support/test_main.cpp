// Test entry point: gives each test process a scratch working directory of its
// own and points ADTMP and ADTMP1 there, so the engine's fixed-name temporary
// files of parallel test processes never meet. The directory is removed when
// the process that made it ends (not by forked death-test children).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string scratch_dir;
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

}  // namespace

int main(int argc, char** argv) {
  enter_scratch_dir();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
